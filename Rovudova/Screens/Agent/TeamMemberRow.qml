import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// One member of the team sheet: the avatar letter (mint for the owner), the shown name over
// the detail line (pending invitations in amber), the role chip and, for the owner
// looking at anyone else, the member menu, made from the sheet model's plain values at each
// opening. `row` is one entry of the model's memberRows.
Item {
    id: member

    required property var row
    readonly property var model: member.row.host

    implicitWidth: 400
    implicitHeight: line.implicitHeight + 18 + (member.row.divider ? 1 : 0)

    RowLayout {
        id: line
        x: 12
        y: 9
        width: member.width - 24
        spacing: CYSpacing.lg

        Rectangle {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            radius: width / 2
            color: member.row.owner ? CYColor.mint : CYColor.line

            CYText {
                anchors.centerIn: parent
                text: member.row.letter
                font: CYFont.appBodyBold
                color: member.row.owner ? CYColor.onMint : CYColor.ink
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: CYSpacing.xxxs

            CYText {
                objectName: "teamSheet.memberName"
                Layout.fillWidth: true
                text: member.row.name
                font: CYFont.appCalloutBold
                color: CYColor.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            CYText {
                objectName: "teamSheet.memberDetail"
                Layout.fillWidth: true
                // Without a detail the name alone is centred beside the avatar.
                visible: text.length > 0
                text: member.row.detail
                font: CYFont.appCaption
                color: member.row.pending ? CYColor.amberText : CYColor.inkSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Item {
            Layout.preferredWidth: 6
        }

        Rectangle {
            Layout.preferredHeight: 24
            Layout.preferredWidth: chip.implicitWidth + 18
            radius: height / 2
            color: CYColor.line

            CYText {
                id: chip
                anchors.centerIn: parent
                text: member.row.role
                font: CYFont.appSmallBold
                color: CYColor.ink
            }
        }

        // Its rows named by their action, so the UI test host finds them.
        CYRowsMenu {
            id: menu
            objectName: "teamSheet.memberMenu"
            visible: member.row.hasMenu
            menuWidth: 250
            Accessible.name: member.row.name
            rows: () => member.model.memberMenu(member.row.index)
            namePrefix: "teamSheet.member."
            onActivated: entry => member.model.memberAction(member.row.index, entry.action)

            contentItem: CYMenuFace {
                size: 30
                symbolSize: 13
            }
        }
    }

    Rectangle {
        visible: member.row.divider
        x: 60
        width: member.width - 60
        anchors.bottom: parent.bottom
        height: 1
        color: CYColor.line
    }
}
