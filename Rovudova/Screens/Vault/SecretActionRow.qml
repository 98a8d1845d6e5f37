import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault

// The row under the header card: the agent button (the cy run line, which holds no value),
// edit and rotate for a key this computer may change (else a read-only notice), and the more
// menu (copies with the value, moves between vaults, delete). The page presents the sheets the
// row asks for.
//   SecretActionRow { model: page.model; onEdit: …; onRotate: …; onNeedCY: …; onConfirmDelete: … }
RowLayout {
    id: row
    objectName: "actionRow"

    required property SecretDetailModel model
    // The more menu is open (the gallery opens it).
    property alias menuOpen: more.open

    signal edit()
    signal rotate()
    signal needCY()
    signal confirmDelete()

    spacing: CYSpacing.md

    function perform(action, target) {
        if (action === "delete")
            row.confirmDelete()
        else
            row.model.menuAction(action, target)
    }

    // Made again when the key, the teams or the language change, so an open menu follows.
    Connections {
        target: row.model
        enabled: more.open
        function onChanged() { more.refresh() }
    }

    CYPillButton {
        id: agent
        objectName: "agentButton"
        // Its label whole; beside the read-only notice no wider than that, so the notice has
        // the rest of the row for its two lines.
        Layout.minimumWidth: implicitWidth
        Layout.maximumWidth: row.model.editable ? Infinity : implicitWidth
        kind: CYPillButtonStyle.Primary
        symbol: "sparkles"
        // As wide as this button has always been: more room around its label than a pill's.
        horizontalPadding: CYSpacing.page
        text: qsTr("Cho AI agent")
        onClicked: {
            if (!row.model.copyAgentCommand())
                row.needCY()
        }

        CYToolTip {
            objectName: "agentToolTip"
            text: row.model.runLine
            visible: agent.hover
        }
    }

    CYRoundButton {
        objectName: "editKeyButton"
        size: 52
        symbolSize: 17
        fill: CYColor.softFill
        visible: row.model.editable
        text: qsTr("Sửa")
        help: qsTr("Sửa tên, giá trị, trường phụ · Ctrl+E")
        symbol: "pencil"
        onClicked: row.edit()
    }

    // Health 2 and 3 (due, expired) ask for a rotation, 4 (exposed) urgently.
    CYRoundButton {
        objectName: "rotateKeyButton"
        size: 52
        symbolSize: 17
        visible: row.model.editable
        text: qsTr("Rotate")
        help: qsTr("Rotate: nhập key mới, key cũ được ghi lại để đối chiếu lộ")
        symbol: "arrow.triangle.2.circlepath"
        fill: row.model.health >= 4 ? CYColor.danger : row.model.health >= 2 ? CYColor.mint : CYColor.softFill
        tint: row.model.health >= 4 ? "white" : row.model.health >= 2 ? CYColor.onMint : CYColor.ink
        onClicked: row.rotate()
    }

    Rectangle {
        objectName: "readOnlyNotice"
        visible: !row.model.editable
        Layout.fillWidth: true
        Layout.minimumWidth: 52
        // Whatever the agent button leaves: the notice never widens the row.
        implicitWidth: 52
        implicitHeight: Math.max(CYControl.pill, notice.implicitHeight + CYSpacing.lg)
        radius: Math.min(height / 2, 26)
        color: CYColor.softFill

        RowLayout {
            id: notice
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: CYSpacing.xxl
            anchors.rightMargin: CYSpacing.xxl
            anchors.verticalCenter: parent.verticalCenter
            spacing: CYSpacing.sm

            CYIcon {
                name: "eye.fill"
                size: 13
                color: CYColor.inkSecondary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: CYSpacing.xxxs

                // Where the row is narrow the lines wrap rather than elide to a word's start.
                CYText {
                    objectName: "readOnlyTitle"
                    Layout.fillWidth: true
                    text: qsTr("Chỉ xem & dùng")
                    font: CYFont.appFootnoteBold
                    color: CYColor.inkSecondary
                    wrapMode: Text.Wrap
                }
                CYText {
                    objectName: "readOnlyDetail"
                    Layout.fillWidth: true
                    text: qsTr("Quản lý nhóm sửa & rotate")
                    font: CYFont.appSmallSemibold
                    color: CYColor.inkSecondary
                    opacity: 0.8
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // The menu's rows are read at each opening (the copy section names the current clipboard
    // time) and at each change of the key while it is open.
    CYRowsMenu {
        id: more
        objectName: "moreMenu"
        menuWidth: 250
        text: qsTr("Thêm")
        Accessible.name: more.text
        rows: () => row.model.menuSections()
        onActivated: entry => row.perform(entry.action, entry.target)

        contentItem: CYMenuFace {
            size: 52
            symbolSize: 18
            fill: CYColor.softFill
            hoverScale: 1.05
            hoverDim: 0.06
        }

        CYHelpTip {
            text: qsTr("Chép kèm giá trị, chuyển kho, xoá")
            // The face is reached through the button: an id inside a deferred contentItem would
            // build it at once.
            shown: ((more.contentItem as CYMenuFace)?.hover ?? false) && !more.open
        }
    }
}
