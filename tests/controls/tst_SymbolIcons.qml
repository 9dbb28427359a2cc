import QtQuick
import QtQuick.Controls.impl
import QtTest
import Brevanto

Item {
    id: root
    width: 100
    height: 100

    Component {
        id: tintedSymbol
        IconImage {
            sourceSize.width: 16
            sourceSize.height: 16
        }
    }

    TestCase {
        name: "SymbolIcons"
        when: windowShown

        // The symbols come from the singleton's image provider and take the
        // tint of their view, as the palette asks (a filled square shows it whole).
        function test_symbolsAreTinted_data() {
            return [{ tag: "red", color: "#ff0000" }, { tag: "light", color: "#f9f9f9" }]
        }
        function test_symbolsAreTinted(data) {
            const image = createTemporaryObject(tintedSymbol, root,
                                                { source: SymbolIcons.source("stop.fill"), color: data.color })
            tryCompare(image, "status", Image.Ready)
            compare(image.implicitWidth, 16)
            waitForRendering(image)
            const centre = grabImage(image).pixel(8, 8)
            compare(Qt.colorEqual(centre, data.color), true, "centre " + centre)
        }

        function test_unknownSymbolHasNoImage() {
            compare(SymbolIcons.source("no.such.symbol").toString(), "")
        }
    }
}
