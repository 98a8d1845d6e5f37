import QtQuick
import QtTest
import Rovudova.Design
import Rovudova.Screens.Vault
import SecretDetailTest

// The detail page as the user meets it: the delete confirmation's keys, a key deleted by sync,
// the install sheet's answers, the chips, the eye, Ctrl+Shift+C and the information rows.
TestCase {
    id: test
    name: "SecretDetailView"
    visible: true
    when: windowShown
    width: 420
    height: 900

    function init() {
        Driver.reset()
        failOnWarning(/.*/)
    }

    Component {
        id: pageComponent
        SecretDetailView {
            property int deletions: 0
            anchors.fill: parent
            onDeleted: deletions++
        }
    }

    function page(fields) {
        const id = Driver.add(fields || {})
        const item = createTemporaryObject(pageComponent, test, { secretId: id })
        verify(item)
        waitForRendering(item)
        return item
    }

    function shown(item, name) {
        const found = findChild(item, name)
        return found !== null && found.visible
    }

    // A sheet of the page once it has opened.
    function openSheet(item, name) {
        const host = findChild(item, name)
        verify(host, name)
        tryCompare(host, "opened", true)
        return host
    }

    function test_deleteReturnDeletesEscapeCloses() {
        const item = page()
        item.confirmDelete = true
        const sheet = openSheet(item, "deleteSheet")
        keyClick(Qt.Key_Escape)
        compare(item.confirmDelete, false)
        verify(Driver.exists(item.secretId))
        compare(item.deletions, 0)

        tryCompare(sheet, "visible", false)
        item.confirmDelete = true
        openSheet(item, "deleteSheet")
        keyClick(Qt.Key_Return)
        compare(item.confirmDelete, false)
        verify(!Driver.exists(item.secretId))
        compare(item.deletions, 1)
        verify(shown(item, "missing"))
    }

    function test_deletedBySyncLeavesOnlyTheText() {
        const item = page({ envName: "OPENAI_API_KEY" })
        item.rotating = true
        item.editing = true
        verify(shown(item, "detailScroll"))
        verify(!shown(item, "missing"))
        Driver.deleteRemotely(item.secretId)
        verify(shown(item, "missing"))
        verify(!shown(item, "detailScroll"))
        compare(item.rotating, false)
        compare(item.editing, false)
        // Ctrl+Shift+C finds nothing to copy.
        keyClick(Qt.Key_C, Qt.ControlModifier | Qt.ShiftModifier)
        compare(Driver.clipboardText(), "")
    }

    function test_installAnswers_data() {
        return [
            { tag: "installed", button: "installButton", answer: true, installs: 1, copied: true },
            { tag: "not installed", button: "installButton", answer: false, installs: 1, copied: false },
            { tag: "copy anyway", button: "copyAnywayButton", answer: false, installs: 0, copied: true },
            { tag: "cancel only closes", button: "cancelButton", answer: true, installs: 0, copied: false },
        ]
    }

    function test_installAnswers(data) {
        const item = page({ envName: "OPENAI_API_KEY" })
        Driver.installAnswer = data.answer
        item.needCY = true
        const sheet = openSheet(item, "installSheet")
        mouseClick(findChild(sheet.contentItem, data.button))
        compare(item.needCY, false)
        tryCompare(Driver, "installs", data.installs)
        compare(Driver.clipboardText(), data.copied ? "cy run OPENAI_API_KEY -- <lệnh cần key>" : "")
        verify(!Driver.clearPending())
        verify(!Driver.copiedEver(item.secretId))
    }

    function test_envChipConfirmsForItsInterval() {
        const item = page({ envName: "OPENAI_API_KEY" })
        const chip = findChild(item, "envChip")
        const label = findChild(item, "envChipText")
        compare(label.text, "OPENAI_API_KEY")
        mouseClick(chip)
        compare(Driver.clipboardText(), "OPENAI_API_KEY")
        compare(label.text, "Đã chép")
        tryCompare(label, "text", "OPENAI_API_KEY", 3000)
        compare(Driver.toasts(), 0)
    }

    function test_noChipsWithoutNameOrTeam() {
        const item = page()
        verify(!shown(item, "chips"))
    }

    function test_teamChipOpensTheTeamsTabThenTheTeam() {
        const item = page({ envName: "KEY", team: "owner/zone-w" })
        verify(shown(item, "teamChip"))
        mouseClick(findChild(item, "teamChip"))
        compare(Driver.openTab(), "teams")
        compare(Driver.openTeam(), "")
        tryVerify(() => Driver.openTeam() === "owner/zone-w", 2000)
    }

    // Values sync set aside: a row each, newest first; restoring one takes it out of the list
    // and keeps the value it replaced in its place, so the list stays as long.
    function test_previousValuesRestore() {
        const item = page({ previousValues: [{ value: "sk-old-FAKEfakeFAKE1111", daysAgo: 3 },
                                             { value: "sk-old-FAKEfakeFAKE2222", daysAgo: 9 }] })
        const section = findChild(item, "previousValuesSection")
        verify(section && section.visible)
        compare(section.count, 2)
        const newest = item.model.previousRows[0].preview
        const restore = findChild(item, "restorePreviousValueButton")
        verify(restore && restore.visible)
        restore.clicked()
        tryCompare(section, "count", 2)
        verify(item.model.previousRows[0].preview !== newest)
        findChild(item, "copyPreviousValueButton").clicked()
        verify(Driver.clearPending())
    }

    function test_copyShortcutMaskedOrRevealed() {
        const item = page()
        keyClick(Qt.Key_C, Qt.ControlModifier | Qt.ShiftModifier)
        verify(Driver.clipboardIsValue())
        verify(Driver.clearPending())
        verify(Driver.copiedEver(item.secretId))
        compare(Driver.toastText(), "Đã chép chỉ giá trị · tự xoá sau 60s")

        Driver.reset()
        const again = page()
        again.model.revealed = true
        keyClick(Qt.Key_C, Qt.ControlModifier | Qt.ShiftModifier)
        verify(Driver.clipboardIsValue())
        verify(Driver.copiedEver(again.secretId))
    }

    function test_eyeHidesAtOnce() {
        const item = page()
        const value = findChild(item, "value")
        const masked = value.text
        item.model.revealed = true
        compare(value.text, "sk-proj-FAKEfakeFAKEfake0007")
        mouseClick(findChild(item, "revealButton"))
        compare(item.model.revealed, false)
        compare(value.text, masked)
    }

    function test_favoriteButton() {
        const item = page()
        const star = findChild(item, "favoriteButton")
        compare(star.text, "Yêu thích")
        mouseClick(star)
        compare(item.model.favorite, true)
        compare(star.text, "Bỏ yêu thích")
    }

    // The star sits beside the name's first line, also when a long name takes two.
    function test_favoriteStarBesideFirstLine_data() {
        return [
            { tag: "short", name: "Stripe", lines: 0 },
            { tag: "two lines", name: "Khoá thanh toán của cửa hàng chính", lines: 2 },
        ]
    }

    function test_favoriteStarBesideFirstLine(data) {
        const item = page({ name: data.name })
        const name = findChild(item, "name")
        const star = findChild(item, "favoriteButton")
        compare(name.text, data.name)
        if (data.lines > 0)
            tryCompare(name, "lineCount", data.lines)
        const centre = star.mapToItem(name, 0, star.height / 2).y
        const firstLine = name.height / name.lineCount
        verify(centre > 0 && centre < firstLine, "star centre " + centre + " first line " + firstLine)
    }

    function test_infoRows_data() {
        return [
            { tag: "a bare key", fields: {}, rows: 1, dividers: 0, link: false },
            { tag: "all four rows", fields: { service: "openai", rotateEveryDays: 90, expiresInDays: 30 },
              rows: 4, dividers: 3, link: true },
        ]
    }

    function test_infoRows(data) {
        const item = page(data.fields)
        const box = findChild(item, "infoBox")
        let dividers = 0
        let plain = 0
        let links = 0
        const visit = node => {
            for (let i = 0; i < node.children.length; ++i) {
                const child = node.children[i]
                if (child.objectName === "infoDivider" && child.visible)
                    ++dividers
                if (child.objectName === "infoRow" && child.visible)
                    ++plain
                if (child.objectName === "providerPageRow" && child.visible)
                    ++links
                visit(child)
            }
        }
        visit(box)
        compare(dividers, data.dividers)
        compare(plain, data.rows)
        compare(links, data.link ? 1 : 0)
    }

    function test_note_data() {
        return [
            { tag: "none", note: "", shown: false, lines: 0 },
            { tag: "spaces", note: "   ", shown: true, lines: 1 },
            { tag: "line breaks", note: "dòng một\ndòng hai", shown: true, lines: 2 },
        ]
    }

    function test_note(data) {
        const item = page({ note: data.note })
        compare(shown(item, "noteSection"), data.shown)
        if (data.shown)
            compare(findChild(item, "note").lineCount, data.lines)
    }

    function test_bannerButtons() {
        const item = page({ exposed: true, expiresInDays: -1 })
        verify(shown(item, "statusBanner"))
        verify(shown(item, "rotateNowButton"))
        verify(!shown(item, "rotateButton"))
        mouseClick(findChild(item, "notRealButton"))
        // The expired banner takes the place of the exposed one.
        compare(item.model.bannerLevel, 3)
        verify(!shown(item, "notRealButton"))
        verify(!shown(item, "rotateNowButton"))
        mouseClick(findChild(item, "rotateButton"))
        compare(item.rotating, true)
        openSheet(item, "rotateSheet")
    }
}
