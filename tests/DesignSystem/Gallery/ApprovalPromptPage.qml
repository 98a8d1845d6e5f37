import QtQuick
import Rovudova.Auth
import Rovudova.PasswordWindow
import Rovudova.Gallery

// The password window's contents as the approvals of agents' requests ask: an MCP run with a
// command longer than is shown and its folder, an http request, cy run, cy env, and the unlock
// of an account without a password. 400 wide, as the window opens.
PageFrame {
    title: "Approval prompts"

    Grid {
        columns: 3
        spacing: 16

        Repeater {
            model: ["run", "http", "cyRun", "cyEnv", "noPassword"]

            PasswordPromptPane {
                id: pane
                required property string modelData
                readonly property ApprovalSample sample: ApprovalSample { kind: pane.modelData }
                width: 400
                height: implicitHeight
                prompt: sample.prompt
            }
        }
    }
}
