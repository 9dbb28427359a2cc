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
    <name>AlertDialog</name>
    <message>
        <source>Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy message</source>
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
    <name>Compression</name>
    <message>
        <source>6 bit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>8 bit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full size</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CompressionSection</name>
    <message>
        <source>Compression</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compressing the output model reduces significantly the size while resulting in some detail loss.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ComputeUnits</name>
    <message>
        <source>CPU and Neural Engine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CPU and GPU</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CPU only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CPU &amp; NE</source>
        <comment>short label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CPU &amp; GPU</source>
        <comment>short label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CPU</source>
        <comment>short label</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <comment>short label</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ComputeUnitsSection</name>
    <message>
        <source>Compute units</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Original attention will be used</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split einsum attention will be used</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConditioningSupport</name>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>T2IAdapter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ControlNet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Both</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConversionToolbar</name>
    <message>
        <source>Start conversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Command</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop conversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select destination</source>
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
    <message>
        <source>%1 conversion started at %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 must be at least %2; it is %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConvertControlNetView</name>
    <message>
        <source>Convert ControlNet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ControlNet successfully converted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ControlNet origin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ControlNet version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conditioning size</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConvertModelView</name>
    <message>
        <source>Convert model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model successfully converted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model origin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use full precision</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increases fidelity to the original model but will also increase the size of the converted model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modules to convert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unet</source>
        <comment>model module</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chunk Unet</source>
        <comment>model module</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conditioning support</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encoder</source>
        <comment>model module</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decoder</source>
        <comment>model module</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text encoder</source>
        <comment>model module</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Safety checker</source>
        <comment>model module</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select none</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConvertModelViewModel</name>
    <message>
        <source>Model</source>
        <comment>kind of conversion</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConvertT2IAdapterView</name>
    <message>
        <source>Convert T2IAdapter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>T2IAdapter successfully converted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>T2IAdapter origin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>T2IAdapter version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conditioning size</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConverterProcess</name>
    <message>
        <source>The converter was not found at %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The converter at %1 is not executable.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starting python converter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The converter at %1 could not be launched: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConverterStep</name>
    <message>
        <source>Initialize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load embeddings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert Encoder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert Decoder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert Unet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert Text encoder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert Safety checker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert T2IAdapter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert ControlNet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clean up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CopiedPopup</name>
    <message>
        <source>Copied!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CustomSizeFields</name>
    <message>
        <source>Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Show</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DestinationToolbarButton</name>
    <message>
        <source>Destination</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open destination folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select destination</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DurationText</name>
    <message>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ErrorAlert</name>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install Xcode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Launch Terminal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FailureAlert</name>
    <message>
        <source>Conversion failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Log File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileChooser</name>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IdentifierField</name>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ListChooserDialog</name>
    <message>
        <source>Choose a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enclosing folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No folders inside</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No files here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File types</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoRARow</name>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ratio</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoRASection</name>
    <message>
        <source>LoRA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select LoRA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected LoRAs will be merged with the checkpoint before conversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LoRA files (*.safetensors)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LocalSourceRow</name>
    <message>
        <source>Drop to use as origin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select checkpoint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checkpoint files (*.safetensors *.ckpt)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LocationPath</name>
    <message>
        <source>“%1” cannot be used: its name holds bytes that are not valid in the file-name encoding (UTF-8), so the converter would be given another name. Rename it and choose it again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogListModel</name>
    <message>
        <source>1 earlier line is no longer shown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 earlier lines are no longer shown</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogView</name>
    <message>
        <source>Log</source>
        <comment>record of the converter&apos;s output</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stick to bottom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Log Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select All</source>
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
    <name>ModelFormLowerSections</name>
    <message>
        <source>Textual inversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load text encoder embeddings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text encoder will include embeddings at:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable classifier free guidance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disables CFG, this is needed to convert models with LCM LoRA</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ModelOrigin</name>
    <message>
        <source>🤗 Hugging Face</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>📂 Diffusers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>💽 Checkpoint</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NumericFieldFrame</name>
    <message>
        <source>Value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decrement</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OutputSize</name>
    <message>
        <source>Default only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Variable size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom size</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Panels</name>
    <message>
        <source>Model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>T2IAdapter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ControlNet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log</source>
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
    <name>QuitAlert</name>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Stop %n running conversion(s) and quit?</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop and Quit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RunOutcome</name>
    <message>
        <source>The converter was killed by signal %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The converter was killed by signal %1 (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The converter exited with status %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The converter ended without finishing the conversion.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This usually means the system ran out of memory: close other applications, or convert fewer modules at once (or turn on Chunk Unet).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 conversion succeeded in %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 conversion stopped by the user after %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 conversion failed after %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RunProgressList</name>
    <message>
        <source>Elapsed %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RunReporter</name>
    <message>
        <source>signal %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>exit status %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 conversion stopped after %2: the application quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 converted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conversion failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run log files cannot be written (%1); conversions go on without them.</source>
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
<context>
    <name>SettingsStore</name>
    <message>
        <source>Settings cannot be saved to %1. Your changes apply until you quit.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Sidebar</name>
    <message>
        <source>Update available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install Brevanto</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StorageProblemBanner</name>
    <message>
        <source>Dismiss</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SuccessAlert</name>
    <message>
        <source>Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Log File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WarningLabel</name>
    <message>
        <source>Only available when using CPU and GPU compute units</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Quit as soon as the window has drawn its first frame (start-up measurement).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print the time of every frame on standard error (benchmarks).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
