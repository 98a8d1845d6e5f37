import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The warning at the top of the Agent tab: never paste a key into a chat.
CYCard {
    id: banner
    objectName: "agent.banner"
    style: CYCardStyle.Sky
    radius: CYRadius.hero
    padding: CYSpacing.xxxl

    ColumnLayout {
        spacing: CYSpacing.lg

        RowLayout {
            Layout.fillWidth: true

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBottom
                spacing: CYSpacing.xs

                CYText {
                    Layout.fillWidth: true
                    text: qsTr("KHÔNG DÁN KEY VÀO CHAT")
                    font: CYFont.appCaptionBold
                    color: banner.foreground
                    wrapMode: Text.Wrap
                }
                CYText {
                    Layout.fillWidth: true
                    text: qsTr("Agent dùng key, nhưng không bao giờ thấy key.")
                    font: CYFont.displayTitle
                    color: banner.foreground
                    wrapMode: Text.Wrap
                }
            }

            BeChot {
                Layout.alignment: Qt.AlignBottom
                mood: BeChot.Proud
                size: 80
            }
        }

        CYText {
            Layout.fillWidth: true
            text: qsTr("Dán key vào chat = key bị lộ.")
            font: CYFont.appCallout
            color: banner.foreground
            wrapMode: Text.Wrap
        }
    }
}
