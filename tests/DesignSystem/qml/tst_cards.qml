import QtQuick
import QtQuick.Layouts
import QtTest
import Rovudova.Design

// Cards, section titles and the hint of an empty field.
TestCase {
    id: test
    name: "Cards"
    visible: true
    when: windowShown
    width: 600
    height: 400

    function init() {
        failOnWarning(/.*/)
    }

    Component {
        id: cardInColumn
        ColumnLayout {
            property alias card: card
            property alias label: label
            width: 320
            CYCard {
                id: card
                style: CYCardStyle.Outlined
                radius: 22
                padding: 16
                CYText {
                    id: label
                    text: "Kho khoá"
                    color: card.foreground
                }
            }
        }
    }

    function test_cardTakesTheFullWidthAroundItsPaddedContent() {
        const column = createTemporaryObject(cardInColumn, test)
        const card = column.card
        compare(card.width, 320)
        compare(card.height, column.label.implicitHeight + 32)
        compare(column.label.x, 16)
        compare(column.label.y, 16)
        compare(card.background.radius, 22)
    }

    function test_onlyTheOutlinedCardHasABorder_data() {
        return [
            { tag: "surface", style: CYCardStyle.Surface, border: 0 },
            { tag: "outlined", style: CYCardStyle.Outlined, border: 2 },
            { tag: "mint", style: CYCardStyle.Mint, border: 0 },
            { tag: "danger", style: CYCardStyle.Danger, border: 0 },
        ]
    }

    function test_onlyTheOutlinedCardHasABorder(data) {
        const column = createTemporaryObject(cardInColumn, test)
        column.card.style = data.style
        compare(column.card.background.border.width, data.border)
        verify(Qt.colorEqual(column.card.background.border.color, CYColor.ink))
    }

    function test_outlinedBorderIsDrawnInsideTheEdge() {
        const column = createTemporaryObject(cardInColumn, test)
        column.card.style = CYCardStyle.Outlined
        waitForRendering(column.card)
        const image = grabImage(column.card)
        const middle = Math.round(column.card.height / 2)
        // Ink on the card's first two columns, the surface from the third.
        verify(Qt.colorEqual(image.pixel(0, middle), CYColor.ink), image.pixel(0, middle))
        verify(Qt.colorEqual(image.pixel(1, middle), CYColor.ink), image.pixel(1, middle))
        verify(Qt.colorEqual(image.pixel(2, middle), CYColor.surface), image.pixel(2, middle))
    }

    Component {
        id: hintedField
        TextInput {
            property alias hint: hint
            width: 240
            font: CYFont.mono(15, Font.Medium)
            CYPlaceholder {
                id: hint
                text: "ten@congty.invalid"
            }
        }
    }

    // Shown only while the field is empty, in the field's font, at full secondary ink: a faded
    // hint fell to about 2:1 on the dark theme.
    function test_placeholderShowsWhileEmpty() {
        const field = createTemporaryObject(hintedField, test)
        verify(field.hint.visible)
        compare(field.hint.font, field.font)
        verify(Qt.colorEqual(field.hint.color, CYColor.inkSecondary))
        compare(field.hint.opacity, 1)
        field.text = "a"
        verify(!field.hint.visible)
        field.text = ""
        verify(field.hint.visible)
    }

    Component {
        id: section
        CYSection {}
    }

    function test_sectionTitleIsInCapitals_data() {
        return [
            { tag: "vietnamese", title: "Trường khác", shown: "TRƯỜNG KHÁC" },
            { tag: "already", title: "ĐỘ DÀI", shown: "ĐỘ DÀI" },
            { tag: "english", title: "Other fields", shown: "OTHER FIELDS" },
        ]
    }

    function test_sectionTitleIsInCapitals(data) {
        const title = createTemporaryObject(section, test, { title: data.title })
        compare(title.text, data.shown)
        compare(title.font.pixelSize, 12)
        compare(title.font.weight, Font.Bold)
        fuzzyCompare(title.font.letterSpacing, 0.6, 0.01)
        compare(title.topPadding, 6)
        compare(title.leftPadding, 4)
        verify(Qt.colorEqual(title.color, CYColor.inkSecondary))
    }
}
