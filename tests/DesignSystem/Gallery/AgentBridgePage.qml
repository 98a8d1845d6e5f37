import QtQuick
import Rovudova.Screens.Agent

// The sections "Cầu nối cy & MCP" and "Lần truy cập gần đây": running with two MCP sessions and
// cy installed, the requests listed; stopped with the socket error, cy not installed, no
// request yet.
PageFrame {
    id: page
    title: "Agent · Cầu nối cy & MCP"

    // The first item of that object name under `item`, depth first.
    function find(item, name) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === name)
                return child
            const found = page.find(child, name)
            if (found)
                return found
        }
        return null
    }

    Row {
        spacing: 24

        Column {
            width: 440
            spacing: 24

            AgentBridgeSection {
                width: parent.width
                model: BridgeSample { state: "running"; installed: true }
            }
            AgentAccessSection {
                width: parent.width
                model: BridgeSample { access: "full" }
            }
        }
        Column {
            width: 440
            spacing: 24

            AgentBridgeSection {
                id: stopped
                width: parent.width
                model: BridgeSample { state: "stopped"; installed: false }
                // The terminal command shown.
                Component.onCompleted: page.find(stopped, "agent.terminalReveal").open = true
            }
            AgentAccessSection {
                width: parent.width
                model: BridgeSample { access: "empty" }
            }
        }
    }
}
