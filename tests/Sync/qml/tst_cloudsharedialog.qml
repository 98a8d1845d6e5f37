import QtQuick
import QtTest
import Rovudova.Design
import Rovudova.Sync

// The sharing dialog over Anna's team "Backend": inviting Bao as manager saves the share once
// through the latest handler; an unknown contact shows the toast and calls nothing; a second
// present replaces the handler; the link is copied and sent by e-mail.
TestCase {
    id: test
    name: "CloudShareDialog"
    visible: true
    when: windowShown
    width: 480
    height: 640

    Component {
        id: dialogComponent
        CloudShareDialog {
            width: 440
        }
    }

    function typeContact(dialog, text) {
        const field = findChild(dialog, "share.contact")
        field.text = ""
        field.forceActiveFocus()
        for (const ch of text)
            keyClick(ch)
        return field
    }

    function test_1_inviteManager() {
        shareBench.present(false)
        const dialog = createTemporaryObject(dialogComponent, test)
        compare(findChild(dialog, "share.link").text.indexOf("https://cloud.rovudova.invalid/share/"), 0)
        typeContact(dialog, " bao@sim.invalid ")
        mouseClick(findChild(dialog, "share.role"), 330, 10)
        compare(dialog.role, "manager")
        mouseClick(findChild(dialog, "share.invite"))
        tryCompare(shareBench, "savedFirst", 1)
        verify(shareBench.pendingManager)
        compare(findChild(dialog, "share.contact").text, "")
        compare(CloudShareSheet.lastInvited, "bao@sim.invalid")
        verify(findChild(dialog, "share.invited").visible)
        // For a person to look at.
        grabImage(dialog).save(shareBench.shots + "/cloudsharedialog-invited.png")
        wait(50)
        compare(shareBench.savedFirst, 1)
    }

    function test_2_unknownContact() {
        shareBench.present(false)
        const dialog = createTemporaryObject(dialogComponent, test)
        typeContact(dialog, "nobody@sim.invalid")
        keyClick(Qt.Key_Return)
        tryCompare(shareBench, "toast", "Không tìm thấy người này trên đám mây")
        compare(shareBench.toastIcon, "exclamationmark.triangle.fill")
        tryCompare(CloudShareSheet, "busy", false)
        wait(50)
        compare(shareBench.savedFirst, 1)
        compare(findChild(dialog, "share.contact").text, "nobody@sim.invalid")
    }

    function test_3_secondPresentReplacesTheHandler() {
        shareBench.present(false)
        shareBench.present(true)
        const dialog = createTemporaryObject(dialogComponent, test)
        typeContact(dialog, "bao@sim.invalid")
        keyClick(Qt.Key_Return)
        tryCompare(shareBench, "savedSecond", 1)
        wait(50)
        compare(shareBench.savedFirst, 1)
        // Member this time.
        verify(!shareBench.pendingManager)
    }

    function test_4_link() {
        shareBench.present(false)
        const dialog = createTemporaryObject(dialogComponent, test)
        const link = CloudShareSheet.link
        mouseClick(findChild(dialog, "share.copyLink"))
        compare(shareBench.copied, link)
        mouseClick(findChild(dialog, "share.sendEmail"))
        verify(shareBench.opened.startsWith("mailto:?subject="))
        verify(decodeURIComponent(shareBench.opened).indexOf(link) > 0)
        mouseClick(findChild(dialog, "share.done"))
        compare(CloudShareSheet.presented, false)
    }
}
