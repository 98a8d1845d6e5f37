import QtQuick
import Rovudova.Design

// The status hero: how many keys are exposed or due (or that all is well) over the vault's
// count and its safe keys, the mascot beside it; the card's style says how urgent it is.
//   SafetyHero { title: model.heroTitle; subtitle: model.heroSubtitle; style: …; mood: … }
CYCard {
    id: hero
    objectName: "safety.hero"

    property string title
    property string subtitle
    property int mood: BeChot.Proud

    radius: CYRadius.hero
    padding: CYSpacing.xxl

    Item {
        implicitHeight: Math.max(texts.implicitHeight, mascot.height)

        Column {
            id: texts
            anchors.left: parent.left
            anchors.right: mascot.left
            anchors.rightMargin: CYSpacing.sm
            anchors.bottom: parent.bottom
            spacing: CYSpacing.xxs

            // One line, shrinking down to 0.6 of its size before it would be cut.
            CYText {
                objectName: "safety.heroTitle"
                width: parent.width
                height: implicitHeight
                text: hero.title
                font: CYFont.displayLarge
                color: hero.foreground
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.floor(font.pixelSize * 0.6)
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            CYText {
                width: parent.width
                text: hero.subtitle
                font: CYFont.appCalloutBold
                color: hero.foreground
                wrapMode: Text.Wrap
            }
        }

        BeChot {
            id: mascot
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            mood: hero.mood
            size: 64
        }
    }
}
