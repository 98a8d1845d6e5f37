import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// One team of the teams screen's list: the team symbol in a lilac circle, the name (verbatim)
// over its second line (role and key count, already worded), and a chevron. A press opens
// the team.
//   TeamRow { name: row.name; detail: row.detail; onClicked: model.openTeam(row.key) }
CYHoverRow {
    id: row

    property string name
    property string detail

    leftPadding: CYSpacing.lg
    rightPadding: CYSpacing.lg
    topPadding: CYSpacing.md
    bottomPadding: CYSpacing.md
    Accessible.name: row.name + ", " + row.detail

    // No ids inside: a control's content is deferred.
    contentItem: RowLayout {
        spacing: CYSpacing.lg

        Item {
            implicitWidth: 40
            implicitHeight: 40

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: CYColor.lilac
                border.width: 1.5
                border.color: CYColor.ink
            }
            CYIcon {
                anchors.centerIn: parent
                name: "person.2.fill"
                size: 15
                color: CYColor.onLilac
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: CYSpacing.xxxs

            CYText {
                Layout.fillWidth: true
                text: row.name
                font: CYFont.appBodyBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            CYText {
                objectName: "teamRow.detail"
                Layout.fillWidth: true
                text: row.detail
                font: CYFont.appCaption
                color: CYColor.inkSecondary
                elide: Text.ElideRight
            }
        }

        CYIcon {
            name: "chevron.right"
            size: 12
            color: CYColor.inkSecondary
        }
    }
}
