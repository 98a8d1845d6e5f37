import QtQuick
import QtTest
import Rovudova.App
import Rovudova.Design
import Rovudova.Screens.Vault
import VaultListTest

// The vault list's rows, tiles and list as the user meets them.
TestCase {
    id: test
    name: "VaultList"
    visible: true
    when: windowShown
    width: 900
    height: 700

    function init() {
        Driver.reset()
        failOnWarning(/.*/)
    }

    Component {
        id: rowComponent
        SecretRow {
            width: 520
        }
    }

    Component {
        id: tileComponent
        KindTile {}
    }

    Component {
        id: listComponent
        VaultListView {
            anchors.fill: parent
        }
    }

    Component {
        id: narrowListComponent
        // The list column at its narrowest, beside a key's page.
        VaultListView {
            width: 320
            height: 700
        }
    }

    function row(secret, selected) {
        const item = createTemporaryObject(rowComponent, test, { secret: secret, selected: selected })
        verify(item)
        waitForRendering(item)
        return item
    }

    function rowData(id, name, favorite) {
        return { id: id, name: name, kind: "apiKey", service: "google", favorite: favorite, team: "",
                 subtitle: "GOOGLE_API_KEY", health: 0, healthLabel: "" }
    }

    function test_tileSizesAndLooks_data() {
        return [
            { tag: "google at 46", kind: "apiKey", service: "google", size: 46, monogram: "G" },
            { tag: "outside the catalogue at 42", kind: "apiKey", service: "Google", size: 42, monogram: "" },
            { tag: "ssh at 40", kind: "sshKey", service: "ssh", size: 40, monogram: "" },
        ]
    }

    function test_tileSizesAndLooks(data) {
        const tile = createTemporaryObject(tileComponent, test, { kind: data.kind, service: data.service, size: data.size })
        compare(tile.width, data.size)
        compare(tile.height, data.size)
        compare(tile.monogram, data.monogram)
        compare(findChild(tile, "monogram").visible, data.monogram.length > 0)
        compare(findChild(tile, "symbol").visible, data.monogram.length === 0)
    }

    function test_selectionChangesTheBorderNotTheSize() {
        const item = row(rowData("a", "Google", false), false)
        const width = item.width
        const height = item.height
        const border = findChild(item, "selectionBorder")
        verify(Qt.colorEqual(border.border.color, "transparent"))
        const name = findChild(item, "name")
        const before = name.mapToItem(item, 0, 0)
        item.selected = true
        waitForRendering(item)
        verify(Qt.colorEqual(border.border.color, CYColor.ink))
        compare(item.width, width)
        compare(item.height, height)
        compare(name.mapToItem(item, 0, 0), before)
    }

    function test_badgeLinesAndChip() {
        const healthy = row(rowData("a", "Google", true), false)
        verify(!findChild(healthy, "healthBadge").visible)
        verify(findChild(healthy, "favoriteStar").visible)
        verify(!findChild(healthy, "teamChip").visible)
        const data = rowData("b", "Exposed", false)
        data.health = 4
        data.healthLabel = "Bị lộ · cần rotate"
        data.team = "Nhóm Backend"
        const exposed = row(data, false)
        verify(findChild(exposed, "healthBadge").visible)
        verify(Qt.colorEqual(findChild(exposed, "healthLabel").color, CYColor.dangerText))
        verify(findChild(exposed, "teamChip").visible)
        verify(exposed.implicitHeight > healthy.implicitHeight)
        data.health = 2
        data.healthLabel = "Đến hạn rotate"
        const due = row(data, false)
        verify(Qt.colorEqual(findChild(due, "healthLabel").color, CYColor.inkSecondary))
    }

    function test_clickSelectsButTheCopyButtonDoesNot() {
        const id = Driver.add("Google", "apiKey", "google", "GOOGLE_API_KEY")
        const item = row(rowData(id, "Google", false), false)
        const taps = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"tapped\" }", test)
        taps.target = item
        mouseClick(findChild(item, "copyButton"))
        compare(taps.count, 0)
        mouseClick(item, 30, item.height / 2)
        compare(taps.count, 1)
        // Empty room of the row selects it too.
        mouseClick(item, item.width - 80, item.height / 2)
        compare(taps.count, 2)
    }

    function test_contextMenuOpensAtThePointerAndTogglesTheFavourite() {
        const id = Driver.add("Google", "apiKey", "google", "")
        const item = row(rowData(id, "Google", false), false)
        mouseClick(item, 200, 20, Qt.RightButton)
        tryVerify(() => item.menu.open)
        const menu = findChild(item.menu, "menu")
        // Once it has grown to its size, its corner is at the pointer.
        tryVerify(() => {
            const corner = menu.mapToItem(item, 0, 0)
            return Math.abs(corner.x - 200) < 1 && Math.abs(corner.y - 20) < 1
        })
        const entries = item.menu.sections[0].items
        const titles = []
        for (let i = 0; i < entries.length; ++i)
            titles.push(entries[i].title)
        compare(titles, ["Sao chép", "Chép lệnh cy run (an toàn cho agent)", "Yêu thích"])
        item.menu.sections[0].items[2].triggered()
        verify(Driver.isFavorite(id))
    }

    function test_listFollowsTheStoreAndTheSearch() {
        const view = createTemporaryObject(listComponent, test)
        waitForRendering(view)
        verify(findChild(view, "firstKeyCard").visible)
        compare(findChild(view, "count").text, "0 khoá")
        Driver.add("OpenAI prod", "apiKey", "openai", "OPENAI_API_KEY")
        Driver.add("GitHub deploy", "token", "github", "GITHUB_TOKEN")
        const stripe = Driver.add("Stripe live", "apiKey", "stripe", "STRIPE_SECRET_KEY")
        tryCompare(view.model, "content", "rows")
        verify(!findChild(view, "firstKeyCard").visible)
        compare(view.rows.count, 3)

        const input = findChild(view, "searchInput")
        mouseClick(input)
        keyClick(Qt.Key_S)
        compare(view.model.query, "s")
        compare(view.model.rowNames(), ["Stripe live"])
        keyClick(Qt.Key_Backspace)
        compare(view.model.query, "")
        compare(view.rows.count, 3)
        // Spaces alone search nothing, but the clear button shows.
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Space)
        compare(view.rows.count, 3)
        const clear = findChild(view, "clearSearch")
        verify(clear.visible)
        mouseClick(clear)
        compare(view.model.query, "")
        compare(input.text, "")
        verify(!clear.visible)

        // A tap selects through the router while the list stands alone.
        waitForRendering(view.rows)
        const first = view.rows.itemAtIndex(0)
        mouseClick(first, 30, first.height / 2)
        compare(AppRouter.selectedSecret, stripe)
        verify(first.selected)

        // No key matches.
        view.model.filter = "sshKey"
        verify(findChild(view, "noMatch").visible)
    }

    function test_bannersAndAddButton() {
        const exposed = Driver.add("OpenAI prod", "apiKey", "openai", "OPENAI_API_KEY")
        const view = createTemporaryObject(listComponent, test)
        waitForRendering(view)
        verify(!findChild(view, "suggestionBanner").visible)
        verify(!findChild(view, "dueBanner").visible)
        Driver.expose(exposed)
        const due = findChild(view, "dueBanner")
        tryVerify(() => due.visible && due.height > 40)
        compare(due.Accessible.name, "1 key bị lộ — rotate ngay")
        mouseClick(due)
        compare(AppRouter.openTab, "safety")
        AppRouter.openTab = ""
        Driver.suggest("ghp_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")
        tryVerify(() => findChild(view, "suggestionBanner").visible)
        compare(findChild(view, "suggestionTitle").text, "Vừa copy GitHub — lưu lại nhé?")
        // Scrolled to its last row, the list leaves the count, "+" and the banner where they were.
        for (let i = 0; i < 20; ++i)
            Driver.add("Key " + i, "apiKey", "google", "KEY_" + i)
        tryCompare(view.rows, "count", 21)
        waitForRendering(view)
        const add = findChild(view, "addButton")
        const banner = findChild(view, "suggestionBanner")
        const addAt = add.mapToItem(view, 0, 0).y
        const bannerAt = banner.mapToItem(view, 0, 0).y
        view.rows.positionViewAtEnd()
        waitForRendering(view)
        verify(view.rows.contentY > 100)
        compare(add.mapToItem(view, 0, 0).y, addAt)
        compare(banner.mapToItem(view, 0, 0).y, bannerAt)
        verify(findChild(view, "count").visible)
        view.rows.positionViewAtBeginning()
        mouseClick(findChild(view, "saveSuggestion"))
        compare(Driver.quickSaves, 1)
        verify(AppRouter.quickSave.hasSuggestion)
        compare(Driver.suggestionCount(), 1)
        mouseClick(findChild(view, "dismissSuggestion"))
        compare(Driver.suggestionCount(), 0)
        tryVerify(() => !findChild(view, "suggestionBanner").visible)
        mouseClick(findChild(view, "addButton"))
        compare(Driver.quickSaves, 2)
        compare(AppRouter.quickSave.text, null)
    }

    // In the narrowest list column the suggestion's title takes a second line rather than
    // being cut, and the banner ends inside the column.
    function test_suggestionTitleWholeInTheNarrowColumn() {
        const view = createTemporaryObject(narrowListComponent, test)
        Driver.suggest("sk-ant-api03-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")
        const banner = findChild(view, "suggestionBanner")
        tryVerify(() => banner.visible)
        waitForRendering(view)
        const title = findChild(view, "suggestionTitle")
        verify(title.text.length > 0)
        verify(!title.truncated, title.text)
        verify(banner.mapToItem(view, banner.width, 0).x <= view.width)
    }
}
