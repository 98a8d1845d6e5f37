import QtQuick
import Rovudova.Screens.Agent

// The section "Kết nối agent" connected with two applications, connected without any, and
// with an error line.
PageFrame {
    title: "Agent · Kết nối agent"

    Row {
        spacing: 24

        AgentConnectSection {
            width: 480
            model: AgentSample { cardState: "connected"; rows: "claude+codex" }
        }
        AgentConnectSection {
            width: 480
            model: AgentSample { cardState: "connectedEmpty"; rows: "none" }
        }
        AgentConnectSection {
            width: 480
            model: AgentSample {
                cardState: "connected"
                rows: "claude+codex"
                errorLine: "Codex: Không ghi được ~/.codex/config.toml: Permission denied"
            }
        }
    }
}
