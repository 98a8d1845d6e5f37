import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault

// The page of one stored key: the header card, its actions, what to do about it now (the
// status banner), its extra fields, where it leaked, then its information and note, in one
// scrolling column; and the sheets it presents (rotation, the cy tool's installation, the
// delete confirmation). The page looks the key up again at every change of the vault store,
// so an edit, a rotation or a sync shows at once; once the key is gone only "Key không còn
// tồn tại" is left, without sheets.
//   SecretDetailView { secretId: id; onDeleted: … }
// The sheet flags are the page's: `editing` (the editor), `rotating`, `needCY` and
// `confirmDelete`; setting one presents its sheet.
Item {
    id: page
    objectName: "secretDetailView"

    required property string secretId
    // The page's state and its key; one for the life of the page.
    property SecretDetailModel model: SecretDetailModel {
        secretId: page.secretId
    }
    readonly property bool exists: page.model.exists
    property alias editing: editSheet.presented
    property alias rotating: rotateSheet.presented
    property alias needCY: installSheet.presented
    property alias confirmDelete: deleteSheet.presented
    readonly property alias content: column
    // The more menu is open.
    property alias menuOpen: actionRow.menuOpen

    // Called after this page deleted the key; leaving the page is the caller's.
    signal deleted()

    Rectangle {
        anchors.fill: parent
        color: CYColor.background
    }

    CYText {
        objectName: "missing"
        anchors.centerIn: parent
        visible: !page.exists
        text: qsTr("Key không còn tồn tại")
        font: CYFont.appBody
        color: CYColor.inkSecondary
    }

    Flickable {
        id: scroll
        objectName: "detailScroll"

        readonly property bool wide: page.CYLayout.isWide
        readonly property real columnWidth: wide ? Math.min(720, width - 28) : width - 36

        anchors.fill: parent
        visible: page.exists
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: inset.implicitHeight + 12

        BottomInset {
            id: inset
            x: scroll.wide ? 0 : 18
            y: 12
            width: scroll.columnWidth

            ColumnLayout {
                id: column
                spacing: CYSpacing.lg

                SecretHeaderCard {
                    model: page.model
                }

                SecretActionRow {
                    id: actionRow
                    Layout.fillWidth: true
                    model: page.model
                    onEdit: page.editing = true
                    onRotate: page.rotating = true
                    onNeedCY: page.needCY = true
                    onConfirmDelete: page.confirmDelete = true
                }

                SecretStatusBanner {
                    Layout.fillWidth: true
                    model: page.model
                    onRotate: page.rotating = true
                }

                SecretFieldsSection {
                    id: fields
                    Layout.fillWidth: true
                    visible: fields.rowEntries.length > 0
                    model: page.model
                    // The page on screen, in the section's coordinates: the rows there are made.
                    viewTop: scroll.contentY - inset.y - fields.y
                    viewHeight: scroll.height
                }

                SecretExposuresSection {
                    id: exposures
                    Layout.fillWidth: true
                    visible: exposures.count > 0
                    model: page.model
                    // The page on screen, in the section's coordinates: the rows there are made.
                    viewTop: scroll.contentY - inset.y - exposures.y
                    viewHeight: scroll.height
                }

                SecretPreviousValuesSection {
                    id: previousValues
                    Layout.fillWidth: true
                    visible: previousValues.count > 0
                    model: page.model
                }

                SecretInfoSection {
                    Layout.fillWidth: true
                    model: page.model
                }

                SecretNoteSection {
                    Layout.fillWidth: true
                    model: page.model
                }
            }
        }
    }

    // Only a key this computer may change can be edited.
    Shortcut {
        sequence: "Ctrl+E"
        enabled: page.exists && page.visible && page.model.editable
        onActivated: page.editing = true
    }

    Shortcut {
        sequence: "Ctrl+Shift+C"
        enabled: page.exists && page.visible
        onActivated: page.model.copyValue()
    }

    SecretEditorHost {
        id: editSheet
        objectName: "editSheet"
        secretId: page.secretId
    }

    RotateSheetHost {
        id: rotateSheet
        objectName: "rotateSheet"
        secretId: page.secretId
    }

    CYSheetHost {
        id: installSheet
        objectName: "installSheet"

        // The sheet once made, else null.
        readonly property CYNeedsInstallSheet sheetItem: installContent.item as CYNeedsInstallSheet

        // Made at the first presentation: most pages never show it.
        onPresentedChanged: {
            if (installSheet.presented)
                installContent.active = true
        }

        Loader {
            id: installContent
            active: false
            sourceComponent: CYNeedsInstallSheet {}

            Connections {
                target: installSheet.sheetItem
                function onInstall() {
                    installSheet.presented = false
                    page.model.installAndCopy()
                }
                function onCopyAnyway() {
                    installSheet.presented = false
                    page.model.copyRunCommand()
                }
                function onCancel() {
                    installSheet.presented = false
                }
            }
        }
    }

    CYConfirmSheetHost {
        id: deleteSheet
        objectName: "deleteSheet"
        title: L10n.fill(qsTr("Xoá %@?"), [page.model.name])
        message: qsTr("Key bị xoá khỏi máy này và đám mây. Nhớ thu hồi key ở trang nhà cung cấp nếu không dùng nữa.")
        confirm: qsTr("Xoá khỏi mọi thiết bị")
        onConfirmed: {
            if (page.model.deleteSecret())
                page.deleted()
        }
    }

    // Leaving the page drops the pending hiding and hides the value: nothing runs later, and
    // the page never comes back in clear.
    onVisibleChanged: {
        if (!page.visible)
            page.model.pageDisappeared()
    }

    // A key deleted elsewhere takes its sheets with it.
    onExistsChanged: {
        if (page.exists)
            return
        page.editing = false
        page.rotating = false
        page.needCY = false
        page.confirmDelete = false
    }
}
