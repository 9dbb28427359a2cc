<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Converter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ApplicationInfo</name>
    <message>
        <source>Converts Stable Diffusion models, ControlNets and T2I-Adapters into Core ML packages.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The converter is missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The stand-in converter: it writes placeholder files, not Core ML models.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The converter this build was given.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConversionWorkflow</name>
    <message>
        <source>Enter a valid identifier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a valid location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The conversion could not be started because of an unexpected error.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide Sidebar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Sidebar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About Brevanto Model Converter</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlatformWording</name>
    <message>
        <source>Reveal in Finder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CoreMLCompiler not available.
Make sure you have Xcode installed and you run &quot;sudo xcode-select --switch /Applications/Xcode.app/Contents/Developer/&quot; on a Terminal.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CoreMLCompiler not available.
The compiler probe &quot;%1&quot; that comes with this application could not be started. Reinstall the application to restore it.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScreenHeader</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
