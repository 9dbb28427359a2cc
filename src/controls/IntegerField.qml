import QtQuick
import Brevanto

// A whole number, typed freely or stepped. The owner keeps the value:
//   IntegerField { value: model.customWidth; onValueModified: (value) => model.customWidth = value }
// `valueModified` reports every value the field writes itself (typing, Return,
// leaving the field, the stepper); `minValue`/`maxValue` stay undefined for no bound.
NumericFieldFrame {
    id: root

    property alias value: integerLogic.value
    property alias step: integerLogic.step
    property alias minValue: integerLogic.minValue
    property alias maxValue: integerLogic.maxValue

    signal valueModified(real value)

    logic: IntegerFieldModel {
        id: integerLogic
        onValueModified: (value) => root.valueModified(value)
    }
}
