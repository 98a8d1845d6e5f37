import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design

// The quick guide over a QuickGuideModel: the header with the close button, the page shown,
// and the footer with the dots, "Quay lại" and the default action. A change of page slides the
// new page in from the trailing edge and the old one out to the leading edge, fading, the same
// in both directions.
Rectangle {
    id: guide
    objectName: "guide.content"

    // A QuickGuideModel.
    required property var model
    // How long a page change takes (0 in the gallery, so that a picture shows one page).
    property int transitionDuration: 280

    color: CYColor.background
    implicitWidth: 560
    implicitHeight: 520
    clip: true

    RowLayout {
        id: header
        objectName: "guide.header"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: CYSpacing.xxl
        anchors.leftMargin: CYSpacing.xxl
        anchors.rightMargin: CYSpacing.xxl
        spacing: CYSpacing.md

        CYRoundedBox {
            Layout.preferredWidth: 34
            Layout.preferredHeight: 34
            radius: CYRadius.small
            color: CYColor.mint
            borderColor: CYColor.ink
            borderWidth: 1.5

            BeChot {
                anchors.centerIn: parent
                mood: BeChot.Happy
                size: 26
                implicitWidth: size
                implicitHeight: size
            }
        }

        ColumnLayout {
            spacing: 0

            CYText {
                text: qsTr("rovudova.")
                font: CYFont.displayTitle3
            }
            CYText {
                text: qsTr("Hướng dẫn nhanh")
                font: CYFont.appCaption
                color: CYColor.inkSecondary
            }
        }

        Item {
            Layout.fillWidth: true
        }

        CYCloseButton {
            objectName: "guide.close"
            focusPolicy: Qt.NoFocus
            onClicked: guide.model.skip()
        }
    }

    T.StackView {
        id: stack
        objectName: "guide.pages"
        anchors.top: header.bottom
        anchors.bottom: footer.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: CYSpacing.sm
        anchors.bottomMargin: CYSpacing.sm
        clip: true

        // The page on screen, so that a model that stays on the last page replaces nothing.
        property int shown: -1

        function show(index: int) {
            if (index === stack.shown)
                return
            const first = stack.shown < 0
            stack.shown = index
            const properties = { model: guide.model, index: index }
            if (first)
                stack.push(pageComponent, properties, T.StackView.Immediate)
            else
                stack.replace(pageComponent, properties,
                              guide.transitionDuration > 0 ? T.StackView.ReplaceTransition : T.StackView.Immediate)
        }

        Component.onCompleted: stack.show(guide.model.shownPage)

        Connections {
            target: guide.model
            function onPageChanged() {
                stack.show(guide.model.shownPage)
            }
        }

        replaceEnter: Transition {
            ParallelAnimation {
                NumberAnimation {
                    property: "x"
                    from: stack.width
                    to: 0
                    duration: guide.transitionDuration
                    easing.type: Easing.OutBack
                    easing.overshoot: 0.6
                }
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: guide.transitionDuration }
            }
        }
        replaceExit: Transition {
            ParallelAnimation {
                NumberAnimation {
                    property: "x"
                    from: 0
                    to: -stack.width
                    duration: guide.transitionDuration
                    easing.type: Easing.OutBack
                    easing.overshoot: 0.6
                }
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: guide.transitionDuration }
            }
        }
    }

    Component {
        id: pageComponent
        QuickGuidePage {}
    }

    RowLayout {
        id: footer
        objectName: "guide.footer"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: CYSpacing.xxxl
        spacing: CYSpacing.md

        Row {
            objectName: "guide.dots"
            Layout.alignment: Qt.AlignVCenter
            spacing: CYSpacing.xs

            Repeater {
                model: guide.model.dots

                Rectangle {
                    required property var modelData
                    width: modelData.wide ? 18 : 7
                    height: 7
                    radius: height / 2
                    color: modelData.wide ? CYColor.ink : CYColor.line
                }
            }
        }

        Item {
            Layout.fillWidth: true
        }

        CYPillButton {
            objectName: "guide.back"
            visible: guide.model.backLabel !== ""
            text: guide.model.backLabel
            kind: CYPillButtonStyle.Outline
            compact: true
            focusPolicy: Qt.NoFocus
            onClicked: guide.model.back()
        }

        CYPillButton {
            id: nextButton
            objectName: "guide.next"
            text: guide.model.nextLabel
            kind: CYPillButtonStyle.Accent
            compact: true
            focusPolicy: Qt.NoFocus
            onClicked: guide.model.nextOrFinish()

            CYKeyboardShortcut {
                button: nextButton
                action: CYKeyboardShortcut.DefaultAction
            }
        }
    }
}
