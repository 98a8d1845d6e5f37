import QtQuick
import Rovudova.Design

// The keys that share one value: a label per group, the names joined with " · ". Not
// interactive: it only says which keys to make different.
//   SafetyDuplicatesSection { labels: model.duplicateLabels }
Column {
    id: section

    property var labels: []

    spacing: CYSpacing.sm

    CYSection {
        title: qsTr("Dùng chung một giá trị")
    }

    CYCard {
        id: card
        width: section.width
        style: CYCardStyle.Surface
        radius: CYRadius.card
        padding: CYSpacing.xl

        Column {
            spacing: CYSpacing.xs

            Repeater {
                model: Array.from(section.labels).map(label => ({ label: label, width: card.availableWidth }))

                Row {
                    id: labelRow
                    required property var modelData
                    objectName: "safety.duplicate"
                    spacing: CYSpacing.sm

                    CYIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "square.on.square"
                        size: 14
                    }
                    CYText {
                        width: labelRow.modelData.width - 30
                        text: labelRow.modelData.label
                        font: CYFont.appFootnoteSemibold
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
