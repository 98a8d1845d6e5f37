import QtQuick
import QtTest
import Rovudova.App

// The window's clipboard service as QML sees it.
TestCase {
    name: "ClipboardSingleton"

    function init() {
        failOnWarning(/.*/)
    }

    function test_copyMarksAndSchedulesPlainDoesNot() {
        Clipboard.cancelClear()
        Clipboard.copyPlain("cy run OPENAI_API_KEY -- npm test")
        verify(!Clipboard.isClearPending())

        Clipboard.copy("sk-test-value")
        verify(Clipboard.isClearPending())
        verify(!isNaN(Clipboard.clearsAt.getTime()))
        Clipboard.cancelClear()
        verify(!Clipboard.isClearPending())
    }
}
