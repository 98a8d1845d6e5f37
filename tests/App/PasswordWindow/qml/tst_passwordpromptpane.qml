import QtQuick
import QtTest
import Rovudova.Auth
import Rovudova.PasswordWindow

TestCase {
    id: testCase
    name: "PasswordPromptPane"
    width: 420
    height: 320
    visible: true
    when: windowShown

    Component {
        id: promptComponent
        PasswordPrompt {
            reason: "Cho phép claude dùng OPENAI_API_KEY"
            userName: "minh"
        }
    }

    Component {
        id: paneComponent
        PasswordPromptPane {
            anchors.fill: parent
        }
    }

    SignalSpy {
        id: submittedSpy
        signalName: "submitted"
    }

    // The answers as the conversation receives them, copied at once: the prompt overwrites
    // its own text once the signal has returned.
    property var answers: []
    Connections {
        target: testCase.prompt
        function onSubmitted(answer) {
            testCase.answers.push(JSON.stringify(answer))
        }
    }

    property PasswordPrompt prompt
    property Item pane

    function init() {
        prompt = createTemporaryObject(promptComponent, testCase)
        pane = createTemporaryObject(paneComponent, testCase, { prompt: prompt })
        submittedSpy.clear()
        submittedSpy.target = prompt
        answers = []
    }

    function child(name) {
        const item = findChild(pane, name)
        verify(item, name)
        return item
    }

    function test_showsWhyAndForWhom() {
        compare(child("reasonLabel").text, "Cho phép claude dùng OPENAI_API_KEY")
        compare(child("userNameLabel").text, "minh")
        // Nothing to answer yet: the system has not asked.
        verify(!child("answerField").enabled)
        verify(!child("confirmButton").enabled)
        verify(child("busyIndicator").running)
        verify(!child("errorLabel").visible)
    }

    function test_enterAnswersTheQuestion() {
        prompt.ask("Password: ", false)
        const field = child("answerField")
        tryVerify(() => field.activeFocus)
        compare(child("questionLabel").text, "Password:")
        compare(field.echoMode, TextInput.Password)
        verify(!child("busyIndicator").running)

        keyClick(Qt.Key_S)
        keyClick(Qt.Key_3)
        keyClick(Qt.Key_Return)
        compare(submittedSpy.count, 1)
        compare(answers, ['"s3"'])
        // Handed over, not kept; the field waits for the system's next question.
        compare(field.text, "")
        verify(!field.enabled)
        verify(!prompt.answering)
    }

    function test_confirmButtonAnswers() {
        prompt.ask("Password: ", false)
        const field = child("answerField")
        tryVerify(() => field.activeFocus)
        keyClick(Qt.Key_A)
        mouseClick(child("confirmButton"))
        compare(submittedSpy.count, 1)
        compare(answers, ['"a"'])
        // Neither the field nor its undo history keeps the answer.
        compare(field.text, "")
        verify(!field.canUndo)
    }

    function test_echoedQuestionShowsTheText() {
        prompt.ask("Login: ", true)
        compare(child("answerField").echoMode, TextInput.Normal)
    }

    function test_errorAndNoticeAreShown() {
        prompt.showError("Mật khẩu không đúng, hãy thử lại.")
        prompt.showNotice("Place your finger on the reader")
        verify(child("errorLabel").visible)
        compare(child("errorLabel").text, "Mật khẩu không đúng, hãy thử lại.")
        compare(child("noticeLabel").text, "Place your finger on the reader")
        // The next answer clears the error.
        prompt.ask("Password: ", false)
        tryVerify(() => child("answerField").activeFocus)
        keyClick(Qt.Key_Return)
        verify(!child("errorLabel").visible)
    }

    function test_cancelButtonCancels() {
        prompt.ask("Password: ", false)
        tryVerify(() => child("answerField").activeFocus)
        keyClick(Qt.Key_X)
        mouseClick(child("cancelButton"))
        verify(prompt.cancelled)
        compare(submittedSpy.count, 0)
        compare(child("answerField").text, "")
        verify(!child("busyIndicator").running)
    }

    function test_escapeCancels() {
        prompt.ask("Password: ", false)
        tryVerify(() => child("answerField").activeFocus)
        keyClick(Qt.Key_Escape)
        verify(prompt.cancelled)
        // Nothing is accepted after a cancel.
        prompt.ask("Password: ", false)
        verify(!prompt.answering)
    }
}
