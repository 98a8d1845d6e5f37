import QtQuick
import QtTest
import Rovudova.Design
import Rovudova.Screens.Vault
import LockScreenTest

// The lock screen as the user meets it: one automatic attempt per appearance unless
// "-noAutoUnlock", the button and Return only while no attempt runs, the warning exactly when
// the computer cannot authenticate, and the mascot's two sizes.
TestCase {
    id: test
    name: "LockView"
    visible: true
    when: windowShown
    width: 1040
    height: 640

    function init() {
        failOnWarning(/.*/)
    }

    Component {
        id: lockView
        LockView {
            anchors.fill: parent
        }
    }

    Component {
        id: wideLockView
        Item {
            property alias view: view
            anchors.fill: parent
            CYLayout.isWide: true
            LockView {
                id: view
                anchors.fill: parent
            }
        }
    }

    function show(arguments, canAuthenticate) {
        Driver.reset(arguments, canAuthenticate === undefined ? true : canAuthenticate)
        const view = createTemporaryObject(lockView, test)
        verify(view)
        waitForRendering(view)
        return view
    }

    function button(view) {
        return findChild(view, "unlockButton")
    }

    function test_noAutoUnlockWaitsForTheButtonOrReturn() {
        const view = show(["-noAutoUnlock"])
        wait(50)
        compare(Driver.asked, 0)
        verify(button(view).enabled)

        mouseClick(button(view))
        compare(Driver.asked, 1)
        verify(!button(view).enabled)
        Driver.answer(false)
        tryVerify(() => button(view).enabled)
        verify(Driver.locked)

        keyClick(Qt.Key_Return)
        compare(Driver.asked, 2)
        Driver.answer(false)
        tryVerify(() => button(view).enabled)
    }

    function test_oneAutomaticAttemptPerAppearance() {
        let view = show([])
        compare(Driver.asked, 1)
        // While it runs, neither the button nor Return asks again.
        verify(!button(view).enabled)
        keyClick(Qt.Key_Return)
        mouseClick(button(view))
        compare(Driver.asked, 1)
        Driver.answer(false)
        tryVerify(() => button(view).enabled)
        wait(50)
        compare(Driver.asked, 1)
        verify(Driver.locked)

        // The next appearance tries again by itself.
        view.destroy()
        wait(0)
        view = createTemporaryObject(lockView, test)
        compare(Driver.asked, 2)
        Driver.answer(true)
        tryVerify(() => !Driver.locked)
    }

    // Whether the computer can authenticate is asked again after an attempt that leaves the
    // screen, not after the one that opens the lock: each question starts PAM on the main
    // thread, which the list waits for.
    function test_noQuestionAfterTheUnlock_data() {
        return [
            { tag: "refused", approved: false, asksAgain: 1 },
            { tag: "unlocked", approved: true, asksAgain: 0 },
        ]
    }

    function test_noQuestionAfterTheUnlock(data) {
        const view = show(["-noAutoUnlock"])
        mouseClick(button(view))
        compare(Driver.waiting, 1)
        const before = Driver.availabilityChecks
        Driver.answer(data.approved)
        // The attempt has ended: the question after it would have been asked by now.
        tryVerify(() => button(view).enabled)
        compare(Driver.locked, !data.approved)
        compare(Driver.availabilityChecks, before + data.asksAgain)
    }

    function test_warningOnlyWithoutAuthentication_data() {
        return [
            { tag: "can authenticate", can: true },
            { tag: "cannot authenticate", can: false },
        ]
    }

    function test_warningOnlyWithoutAuthentication(data) {
        const view = show(["-noAutoUnlock"], data.can)
        compare(findChild(view, "noPasswordWarning").visible, !data.can)
        // Asked once for the appearance: each question starts PAM on the main thread.
        compare(Driver.availabilityChecks, 1)
        // The button still tries; the lock refuses at once when nobody can be asked.
        if (!data.can)
            ignoreWarning(/cannot be authenticated/)
        mouseClick(button(view))
        if (data.can)
            Driver.answer(false)
        tryVerify(() => button(view).enabled)
        compare(Driver.asked, data.can ? 1 : 0)
        verify(Driver.locked)
    }

    function test_titleNamesThePassword() {
        const view = show(["-noAutoUnlock"])
        compare(findChild(view, "lockTitle").text,
                "Kho khoá đang ngủ. Mở bằng mật khẩu máy tính để dùng key của bạn.")
    }

    function test_mascotSize() {
        const narrow = show(["-noAutoUnlock"])
        compare(findChild(narrow, "lockMascot").size, 120)
        narrow.destroy()
        const wide = createTemporaryObject(wideLockView, test)
        compare(findChild(wide.view, "lockMascot").size, 150)
    }
}
