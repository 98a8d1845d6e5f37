import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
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

    spacing: 10

    // A symbol on a filled circle of 52, the whole circle taking the clicks.
    component CircleButton: T.AbstractButton {
        id: circle

        property string symbol
        property real symbolSize: 17
        property color fill: CYColor.softFill
        property color tint: CYColor.ink
        property string help

        focusPolicy: Qt.TabFocus
        implicitWidth: 52
        implicitHeight: 52
        Accessible.name: circle.text

        background: Rectangle {
            objectName: "circle"
            radius: width / 2
            color: circle.fill
        }
        contentItem: Item {
            CYIcon {
                anchors.centerIn: parent
                name: circle.symbol
                size: circle.symbolSize
                color: circle.tint
            }
        }

        CYHoverable {
            id: circleHover
            scale: 1.05
            dim: 0.06
        }
        HelpTip {
            text: circle.help
            shown: circleHover.hovered && circle.help.length > 0
        }
    }

    // The menu's entries as the design system's objects, made at each opening (the copy
    // section names the current clipboard time) and at each change of the key while it is
    // open; the previous ones go. A closed menu has none: most pages never open it. Held in a
    // script array: the menu's lists alone do not keep the garbage collector from them.
    property var menuObjects: []
    function buildMenu() {
        const old = row.menuObjects
        const made = []
        const sections = []
        const entries = row.model.menuSections()
        for (let s = 0; s < entries.length; ++s) {
            const items = []
            for (let i = 0; i < entries[s].items.length; ++i) {
                const entry = entries[s].items[i]
                const item = menuItemComponent.createObject(row, {
                    title: entry.title, icon: entry.icon, detail: entry.detail,
                    destructive: entry.destructive })
                item.triggered.connect(() => row.perform(entry.action, entry.target))
                items.push(item)
                made.push(item)
            }
            const section = menuSectionComponent.createObject(row, { header: entries[s].header })
            // Given after the making: a list among the initial properties arrives as one null.
            section.items = items
            sections.push(section)
            made.push(section)
        }
        row.menuObjects = made
        more.sections = sections
        // Only once the menu shows the new ones: a row bound to a destroyed item reads null.
        for (let i = 0; i < old.length; ++i)
            old[i].destroy()
    }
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
        function onChanged() { row.buildMenu() }
    }

    // The menu lets go of its entries before they go with this row.
    Component.onDestruction: more.sections = []

    Component {
        id: menuItemComponent
        CYMenuItem {}
    }
    Component {
        id: menuSectionComponent
        CYMenuSection {}
    }

    T.AbstractButton {
        id: agent
        objectName: "agentButton"
        Layout.fillWidth: true
        // Its label whole; beside the read-only notice no wider than that, so the notice has
        // the rest of the row for its two lines.
        Layout.minimumWidth: implicitWidth
        Layout.maximumWidth: row.model.editable ? Infinity : implicitWidth
        focusPolicy: Qt.TabFocus
        leftPadding: 20
        rightPadding: 20
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: Math.max(52, implicitContentHeight)
        text: qsTr("Cho AI agent")
        Accessible.name: agent.text
        onClicked: {
            if (!row.model.copyAgentCommand())
                row.needCY()
        }

        background: Rectangle {
            radius: height / 2
            color: CYColor.ink
        }
        // The symbol and the label, centred in the capsule.
        contentItem: RowLayout {
            spacing: 8

            Item {
                Layout.fillWidth: true
            }
            CYIcon {
                name: "sparkles"
                size: 15
                color: CYColor.background
            }
            CYText {
                text: agent.text
                font: CYFont.appBodyBold
                color: CYColor.background
            }
            Item {
                Layout.fillWidth: true
            }
        }

        HoverHandler {
            id: agentHover
            cursorShape: Qt.PointingHandCursor
        }
        CYToolTip {
            objectName: "agentToolTip"
            text: row.model.runLine
            visible: agentHover.hovered
        }
    }

    CircleButton {
        objectName: "editKeyButton"
        visible: row.model.editable
        text: qsTr("Sửa")
        help: qsTr("Sửa tên, giá trị, trường phụ · Ctrl+E")
        symbol: "pencil"
        onClicked: row.edit()
    }

    // Health 2 and 3 (due, expired) ask for a rotation, 4 (exposed) urgently.
    CircleButton {
        objectName: "rotateKeyButton"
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
        implicitHeight: Math.max(52, notice.implicitHeight + 12)
        radius: Math.min(height / 2, 26)
        color: CYColor.softFill

        RowLayout {
            id: notice
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 18
            anchors.rightMargin: 18
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            CYIcon {
                name: "eye.fill"
                size: 13
                color: CYColor.inkSecondary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1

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

    CYPopMenu {
        id: more
        objectName: "moreMenu"
        menuWidth: 250
        text: qsTr("Thêm")
        Accessible.name: more.text
        onOpenChanged: {
            if (more.open)
                row.buildMenu()
        }
        // Open from the start (the gallery).
        Component.onCompleted: {
            if (more.open)
                row.buildMenu()
        }

        contentItem: Item {
            implicitWidth: 52
            implicitHeight: 52

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: CYColor.softFill
            }
            CYIcon {
                anchors.centerIn: parent
                name: "ellipsis"
                size: 18
                color: CYColor.ink
            }
        }

        CYHoverable {
            id: moreHover
            scale: 1.05
            dim: 0.06
        }
        HelpTip {
            text: qsTr("Chép kèm giá trị, chuyển kho, xoá")
            shown: moreHover.hovered && !more.open
        }
    }
}
