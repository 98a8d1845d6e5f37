import QtQuick
import QtTest
import Rovudova.Design
import Rovudova.Screens.Vault
import SecretDetailTest

// The detail page's actions as the user meets them: the row by who may change the key, the
// rotate button's colours, the agent button, the more menu, the reveal through the eye, the
// extra fields and the exposures.
TestCase {
    id: test
    name: "SecretDetailActions"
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
            anchors.fill: parent
        }
    }

    function open(id) {
        const item = createTemporaryObject(pageComponent, test, { secretId: id })
        verify(item)
        waitForRendering(item)
        return item
    }

    function page(fields) {
        return open(Driver.add(fields || {}))
    }

    function shown(item, name) {
        const found = findChild(item, name)
        return found !== null && found.visible
    }

    // The rows of the open more menu, by title.
    function openMenu(item) {
        const more = findChild(item, "moreMenu")
        // A menu still closing does not open again.
        tryCompare(findChild(more, "menu"), "visible", false)
        mouseClick(more)
        tryCompare(more, "open", true)
        const list = findChild(more, "menu")
        waitForRendering(list)
        const rows = {}
        const walk = (node) => {
            for (let i = 0; i < node.children.length; ++i) {
                const child = node.children[i]
                if (child.item !== undefined && child.item !== null && child.item.title !== undefined)
                    rows[child.item.title] = child
                else
                    walk(child)
            }
        }
        walk(list)
        return rows
    }

    function test_rowByWhoMayChange_data() {
        return [
            { tag: "personal", fields: {}, editable: true },
            { tag: "a team that may edit", fields: { team: "owner/zone-w" }, editable: true },
            { tag: "a read-only team", fields: { team: "owner/zone-r" }, editable: false },
            { tag: "an unknown team", fields: { team: "owner/zone-gone" }, editable: false },
        ]
    }

    function test_rowByWhoMayChange(data) {
        const item = page(data.fields)
        compare(shown(item, "editKeyButton"), data.editable)
        compare(shown(item, "rotateKeyButton"), data.editable)
        compare(shown(item, "readOnlyNotice"), !data.editable)
        verify(shown(item, "agentButton"))
        verify(shown(item, "moreMenu"))
        keyClick(Qt.Key_E, Qt.ControlModifier)
        compare(item.editing, data.editable)
        if (!data.editable) {
            // The notice's two lines say all of what they say, beside the agent button whole.
            for (const name of ["readOnlyTitle", "readOnlyDetail"])
                tryVerify(() => findChild(item, name).width > 0 && !findChild(item, name).truncated, 1000, name)
            return
        }
        const closed = () => {
            item.editing = false
            tryCompare(findChild(item, "editSheet"), "visible", false)
        }
        closed()
        mouseClick(findChild(item, "editKeyButton"))
        verify(item.editing)
        closed()
        mouseClick(findChild(item, "rotateKeyButton"))
        verify(item.rotating)
    }

    // Health 0 and 1 neutral, 2 and 3 mint, 4 danger with a white symbol.
    function test_rotateColoursByHealth_data() {
        return [
            { tag: "fine", fields: {}, fill: CYColor.softFill, tint: CYColor.ink },
            { tag: "expiring", fields: { expiresInDays: 3 }, fill: CYColor.softFill, tint: CYColor.ink },
            { tag: "due", fields: { rotateEveryDays: 0 }, wait: 3600, fill: CYColor.mint, tint: CYColor.onMint },
            { tag: "expired", fields: { expiresInDays: -1 }, fill: CYColor.mint, tint: CYColor.onMint },
            { tag: "exposed", fields: { exposed: true }, fill: CYColor.danger, tint: "white" },
        ]
    }

    function test_rotateColoursByHealth(data) {
        const id = Driver.add(data.fields)
        Driver.advanceClock(data.wait || 0)
        const button = findChild(open(id), "rotateKeyButton")
        verify(Qt.colorEqual(findChild(button, "circle").color, data.fill))
        verify(Qt.colorEqual(button.tint, data.tint))
    }

    function test_helpShowsUnderThePointer_data() {
        return [
            { tag: "edit", button: "editKeyButton", text: "Sửa tên, giá trị, trường phụ · Ctrl+E" },
            // Its help follows the menu face's pointer, reached through the button.
            { tag: "more", button: "moreMenu", text: "Chép kèm giá trị, chuyển kho, xoá" },
        ]
    }

    // The circles' help is made at the first hover and shows under the pointer, then goes.
    function test_helpShowsUnderThePointer(data) {
        const item = page()
        const edit = findChild(item, data.button)
        compare(findChild(edit, "helpTip"), null)
        mouseMove(edit, 20, 20)
        tryVerify(() => findChild(edit, "helpTip") !== null && findChild(edit, "helpTip").opened, 3000)
        const tip = findChild(edit, "helpTip")
        compare(tip.text, data.text)
        mouseMove(item, 2, 2)
        tryVerify(() => !tip.visible)
    }

    function test_agentButton_data() {
        return [
            { tag: "installed: the run line", installed: true, needCY: false, clipboard: "cy run OPENAI_API_KEY -- <lệnh cần key>" },
            { tag: "missing: the install sheet", installed: false, needCY: true, clipboard: "" },
        ]
    }

    function test_agentButton(data) {
        const item = page({ envName: "OPENAI_API_KEY" })
        Driver.cliInstalled = data.installed
        mouseClick(findChild(item, "agentButton"))
        compare(item.needCY, data.needCY)
        compare(Driver.clipboardText(), data.clipboard)
        verify(!Driver.clearPending())
        compare(findChild(item, "agentToolTip").text, "cy run OPENAI_API_KEY -- <lệnh cần key>")
    }

    function test_menuCopiesMovesAndDeletes() {
        const item = page({ envName: "OPENAI_API_KEY" })
        let rows = openMenu(item)
        compare(Object.keys(rows).sort(), ["Backend", "Dòng .env", "Lệnh export", "Xoá"])
        mouseClick(rows["Dòng .env"])
        tryVerify(() => Driver.clipboardText() === "OPENAI_API_KEY=sk-proj-FAKEfakeFAKEfake0007")
        verify(Driver.clearPending())
        compare(Driver.toastText(), "Đã chép dòng .env · tự xoá sau 60s")

        rows = openMenu(item)
        mouseClick(rows["Xoá"])
        tryCompare(item, "confirmDelete", true)
        item.confirmDelete = false
        tryCompare(findChild(item, "deleteSheet"), "visible", false)

        rows = openMenu(item)
        mouseClick(rows["Backend"])
        tryVerify(() => Driver.selectedSecret() !== "")
        verify(!Driver.exists(item.secretId))
        compare(Driver.toastText(), "Đã chuyển OpenAI production vào Backend")
    }

    function test_readOnlyMenuHoldsTheCopiesOnly() {
        const rows = openMenu(page({ team: "owner/zone-r" }))
        compare(Object.keys(rows).sort(), ["Dòng .env", "Lệnh export"])
    }

    function test_revealThroughTheEye_data() {
        return [
            { tag: "approved", approve: true },
            { tag: "refused: masked, no message", approve: false },
        ]
    }

    function test_revealThroughTheEye(data) {
        const item = page({ fields: [{ label: "Client secret", envName: "CLIENT_SECRET", value: "FAKEsecretFAKE0002", secret: true }] })
        Driver.approve = data.approve
        const value = findChild(item, "value")
        compare(value.text, "sk-p••••••0007")
        compare(findChild(item, "fieldValue").text, "FAKE••••••0002")
        mouseClick(findChild(item, "revealButton"))
        tryCompare(item.model, "revealed", data.approve)
        compare(value.text, data.approve ? "sk-proj-FAKEfakeFAKEfake0007" : "sk-p••••••0007")
        compare(findChild(item, "fieldValue").text, data.approve ? "FAKEsecretFAKE0002" : "FAKE••••••0002")
        compare(Driver.toasts(), 0)
        // Leaving the page hides the value.
        item.visible = false
        verify(!item.model.revealed)
    }

    // One public and one secret field: two rows, one divider between them.
    function test_fields() {
        const item = page({ envName: "OPENAI_API_KEY", fields: [
            { label: "Client ID", envName: "CLIENT_ID", value: "client-0001", secret: false },
            { label: "Client secret", envName: "CLIENT_SECRET", value: "FAKEsecretFAKE0002", secret: true }] })
        verify(shown(item, "fieldsSection"))
        const section = findChild(item, "fieldsSection")
        const rows = [], dividers = [], buttons = []
        const walk = (node) => {
            for (let i = 0; i < node.children.length; ++i) {
                const child = node.children[i]
                if (child.objectName === "fieldRow")
                    rows.push(child)
                if (child.objectName === "fieldDivider" && child.visible)
                    dividers.push(child)
                if (child.objectName === "copyFieldButton")
                    buttons.push(child)
                walk(child)
            }
        }
        walk(section)
        compare(rows.length, 2)
        compare(dividers.length, 1)
        verify(dividers[0].y > 0)
        mouseClick(buttons[0])
        compare(Driver.clipboardText(), "client-0001")
        verify(!Driver.clearPending())
        compare(Driver.toasts(), 0)
        mouseClick(buttons[1])
        compare(Driver.clipboardText(), "FAKEsecretFAKE0002")
        verify(Driver.clearPending())
        compare(Driver.toastText(), "Đã chép Client secret · tự xoá sau 60s")
        compare(findChild(item, "runHint").text, "cy run OPENAI_API_KEY -- … xuất cả 3 biến.")
    }

    function test_sectionsOnlyWithContent() {
        const item = page()
        verify(!shown(item, "fieldsSection"))
        verify(!shown(item, "exposuresSection"))
    }

    function test_longLocationWrapsToTwoLines() {
        const path = "~/.claude/projects/" + "rat-dai-".repeat(30) + "/session.jsonl"
        const item = page({ locations: [path] })
        verify(shown(item, "exposuresSection"))
        const location = findChild(item, "exposureLocation")
        compare(location.lineCount, 2)
        verify(location.truncated)
        compare(findChild(item, "exposureState").text.indexOf("Phát hiện"), 0)
    }
}
