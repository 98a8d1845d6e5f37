import QtQuick
import Rovudova.Screens.Agent

// The section "Kết nối agent" with no project folder, and with three (the first one's menu
// open).
PageFrame {
    id: page
    title: "Agent · Thư mục dự án"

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

        AgentConnectSection {
            width: 480
            model: AgentSample { cardState: "connected"; rows: "claude+codex" }
        }
        AgentConnectSection {
            id: three
            width: 480
            model: AgentSample { cardState: "connected"; rows: "claude+codex"; projects: "three" }

            // The first row's menu, open once the rows are there.
            Timer {
                interval: 0
                running: true
                onTriggered: page.find(three, "agent.projectMenu").open = true
            }
        }
    }
}
