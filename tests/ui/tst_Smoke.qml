import QtQuick
import QtTest
import Brevanto
import Brevanto.Backend

TestCase {
    name: "Smoke"
    function test_icon() {
        compare(SymbolIcons.source("folder"), "qrc:/icons/folder.svg")
        verify(Logger.isEmpty !== undefined)
    }
}
