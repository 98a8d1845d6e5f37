import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Safety

// The cleanup sheet: the disk cleaner's groups of old agent histories, caches and files that
// still hold a leaked key, each a card with its size; the Home access prompt, the measuring
// view or the empty view when there is no list. A whole group goes to the Trash after a
// confirmation, a single file at once. Asks the cleaner to measure when it opens.
CYSheetScaffold {
    id: sheet

    property CleanupSheetModel model: CleanupSheetModel {}
    readonly property alias confirmHost: confirmHost

    signal close

    Component.onCompleted: sheet.model.measure()

    header: CYSheetHeader {
        mood: sheet.model.mood
        title: qsTr("Dọn dẹp ổ đĩa")
        subtitle: sheet.model.subtitle
        onClose: sheet.close()

        CYSpinner {
            objectName: "safety.cleanupSpinner"
            visible: sheet.model.showsSpinner
            size: 14
        }
    }

    ColumnLayout {
        objectName: "safety.cleanupPrompt"
        visible: sheet.model.content === "prompt"
        spacing: CYSpacing.xl
        Layout.topMargin: 40 // one-off: the question stands a little down the empty sheet
        Layout.fillWidth: true

        CYText {
            text: qsTr("Cho phép Rovudova đọc thư mục Home để tính dung lượng lịch sử AI agent.")
            font: CYFont.appBody
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        CYPillButton {
            objectName: "safety.cleanupGrantButton"
            text: qsTr("Cho phép — chọn thư mục Home")
            kind: CYPillButtonStyle.Accent
            onClicked: sheet.model.grantAccess()
        }
    }

    RowLayout {
        objectName: "safety.cleanupMeasuring"
        visible: sheet.model.content === "measuring"
        spacing: CYSpacing.sm
        Layout.topMargin: 120 // one-off: the measuring line sits where the list will start
        Layout.fillWidth: true

        Item {
            Layout.fillWidth: true
        }
        CYSpinner {
            size: 14
        }
        CYText {
            text: qsTr("Đang tính dung lượng từng mục…")
            font: CYFont.appCaption
            color: CYColor.inkSecondary
        }
        Item {
            Layout.fillWidth: true
        }
    }

    Repeater {
        model: sheet.model.content === "list" ? sheet.model.cards : []

        delegate: CleanupItemCard {
            Layout.fillWidth: true
        }
    }

    ColumnLayout {
        objectName: "safety.cleanupEmpty"
        visible: sheet.model.content === "empty"
        spacing: CYSpacing.md
        Layout.topMargin: 100 // one-off: the empty state stands in the middle of the sheet
        Layout.fillWidth: true

        BeChot {
            mood: BeChot.Proud
            size: 80
            Layout.alignment: Qt.AlignHCenter
        }
        CYText {
            text: qsTr("Không còn gì cần dọn")
            font: CYFont.displayHeadline
            Layout.alignment: Qt.AlignHCenter
        }
    }

    // The confirmation of a whole item; its end (confirm, cancel, Escape) goes to the model,
    // whose confirmItem says whether it shows.
    CYConfirmSheetHost {
        id: confirmHost
        objectName: "safety.cleanupConfirm"
        title: sheet.model.confirmTitle
        message: sheet.model.confirmMessage
        confirm: qsTr("Chuyển vào Thùng rác")
        mood: BeChot.Happy
        confirmName: "safety.confirmButton"
        cancelName: "safety.cancelButton"
        onConfirmed: sheet.model.confirmTrash()
        onCancelled: sheet.model.cancelTrash()
    }
    Connections {
        target: sheet.model
        function onConfirmChanged() {
            confirmHost.presented = sheet.model.confirmItem !== ""
        }
    }
}
