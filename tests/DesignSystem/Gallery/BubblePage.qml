import QtQuick
import Rovudova.Design

// The mascot's speech bubble: a short line, a long one that wraps, bold marks of the text
// with a value that carries its own markup (shown literally), and one with an accessory.
PageFrame {
    title: "Speech bubble"

    Column {
        width: 520
        spacing: 18

        BeChotBubble {
            width: parent.width
            mood: BeChot.Proud
            text: "Mọi khoá đều ổn."
        }

        BeChotBubble {
            width: parent.width
            mood: BeChot.Sleepy
            text: "Một câu rất dài để xem bong bóng cao lên ra sao: chữ xuống dòng bao nhiêu lần cũng được, còn Bé Chốt vẫn đứng ở đáy hàng."
        }

        BeChotBubble {
            width: parent.width
            mood: BeChot.Worried
            text: "Khoá **%@** đã lộ ở **%@**."
            args: ["GitHub <b>token</b>", "~/.zsh_history **bold?**"]
        }

        BeChotBubble {
            width: parent.width
            mood: BeChot.Happy
            text: "Khoá **Stripe** sẽ hết hạn sau 5 ngày."

            Row {
                spacing: 8

                Rectangle {
                    width: 120
                    height: 34
                    radius: 17
                    color: CYColor.mint

                    CYText {
                        anchors.centerIn: parent
                        text: "Xoay vòng"
                        font: CYFont.appText(14, Font.Bold)
                        color: CYColor.onMint
                    }
                }
            }
        }
    }
}
