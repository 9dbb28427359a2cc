import QtQuick
import Brevanto

// A decimal number, typed freely or stepped. The owner keeps the value:
//   DecimalField { value: lora.ratio; onValueModified: (value) => lora.ratio = value }
// `valueModified` reports every value the field writes itself (typing, Return,
// leaving the field, the stepper); `minValue`/`maxValue` stay undefined for no bound.
NumericFieldFrame {
    id: root

    property alias value: decimalLogic.value
    property alias step: decimalLogic.step
    property alias minValue: decimalLogic.minValue
    property alias maxValue: decimalLogic.maxValue

    signal valueModified(real value)

    logic: DecimalFieldModel {
        id: decimalLogic
        onValueModified: (value) => root.valueModified(value)
    }
}
