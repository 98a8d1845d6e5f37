import QtQuick
import Rovudova.Design

// The notice card, the one layout of every suggestion card: the icon at the top left, a bold
// title (two lines at most) with the × beside it, an optional detail (five lines at most),
// then the filled button and the plain one. 320 wide on a rounded fill with a border, inside
// a margin of 4: the panel is 328 wide. The texts are shown as given; `tint` is one of
// CYNoticeTint's schemes. The items declared inside it are its icon, in a 30 × 30 frame:
//   CYNoticeCard { tint: "danger"; title: …; primary: …; onPrimaryClicked: …; BeChot { … } }
Item {
    id: card

    property string tint: "normal"
    property string title
    property string detail
    property string primary
    property string secondary
    default property alias iconContent: iconFrame.data

    signal primaryClicked()
    signal secondaryClicked()
    signal closeClicked()

    readonly property alias colors: colors
    readonly property alias titleText: titleText
    readonly property alias detailText: detailText

    implicitWidth: 328
    implicitHeight: body.implicitHeight + 2 * 12 + 2 * 4
    width: implicitWidth
    height: implicitHeight

    CYNoticeTint {
        id: colors
        tint: card.tint
    }

    CYRoundedBox {
        anchors.fill: parent
        anchors.margins: CYSpacing.xxs
        radius: CYRadius.medium
        color: colors.background
        borderColor: colors.border
        borderWidth: 1.5
    }

    Row {
        id: body
        x: 4 + 12
        y: 4 + 12
        spacing: CYSpacing.md

        Item {
            id: iconFrame
            width: 30
            height: 30
        }

        Column {
            width: 320 - 2 * 12 - 30 - 10
            spacing: CYSpacing.xxs

            Row {
                width: parent.width
                spacing: CYSpacing.xs

                CYText {
                    id: titleText
                    width: parent.width - 6 - closeButton.width
                    // A host in a title ("dashboard.stripe.com") breaks after a dot or a
                    // slash rather than inside a word: a zero-width space after each.
                    text: card.title.replace(/([./])(?=[^\s./])/g, "$1\u200B")
                    font: CYFont.appFootnoteBold
                    color: colors.foreground
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }

                CYRoundButton {
                    id: closeButton
                    objectName: "closeButton"
                    size: 20
                    symbol: "xmark"
                    symbolSize: 10
                    tint: colors.foreground
                    hoverScale: 1
                    hoverDim: 0
                    focusPolicy: Qt.NoFocus
                    opacity: 0.6
                    help: qsTr("Đóng")
                    // Below the button: above it lies the edge of the panel's window.
                    helpBelow: true
                    onClicked: card.closeClicked()
                }
            }

            CYText {
                id: detailText
                width: parent.width
                visible: card.detail.length > 0
                text: card.detail
                font: CYFont.appCaption
                color: colors.foreground
                opacity: 0.75
                // A pairing's detail holds a long extension id and then the sentence that says
                // when to allow it: the id breaks anywhere and the sentence keeps room to end.
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                maximumLineCount: 5
                elide: Text.ElideRight
            }

            Row {
                topPadding: CYSpacing.xxs
                spacing: CYSpacing.md

                CYNoticeButton {
                    objectName: "primaryButton"
                    text: card.primary
                    filled: true
                    tint: card.tint
                    onClicked: card.primaryClicked()
                }

                CYNoticeButton {
                    objectName: "secondaryButton"
                    visible: card.secondary.length > 0
                    text: card.secondary
                    filled: false
                    tint: card.tint
                    onClicked: card.secondaryClicked()
                }
            }
        }
    }
}
