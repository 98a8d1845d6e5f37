import QtQuick
import Rovudova.Design

// A titled list of keys in a box that is as tall as its rows up to 440 and scrolls inside
// beyond that, with corners of radius 28 over the page's background. Only the rows in view
// are made, so a vault of a thousand keys costs a screenful.
//   SafetyKeySection { title: qsTr("Cần rotate"); rows: model.rotateRows }
Column {
    id: section

    property string title
    property var rows: []
    readonly property alias list: keyList

    spacing: CYSpacing.sm

    CYSection {
        title: section.title
    }

    Item {
        id: box
        width: section.width
        height: Math.min(440, keyList.contentHeight)

        ListView {
            id: keyList
            objectName: "safety.list"
            anchors.fill: parent
            clip: true
            spacing: CYSpacing.sm
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            // Rows a little beyond the box are made ahead, so a scroll never shows a gap.
            cacheBuffer: 200
            model: section.rows
            delegate: SafetyKeyRow {
                required property var modelData
                width: ListView.view.width
                row: modelData
            }
        }

        CYRoundedBox {
            anchors.fill: parent
            z: 1
            inverted: true
            radius: CYRadius.section
            color: CYColor.background
        }
    }
}
