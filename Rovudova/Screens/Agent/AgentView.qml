import QtQuick
import Rovudova.Design
import Rovudova.Screens.Agent

// The Agent tab: the paste warning and the connection of the AI applications on the left; the
// bridge and the recent key requests on the right. Built afresh for every showing: while it is
// shown, its model keeps the agents' files current.
CYColumnsPage {
    id: view
    objectName: "agent.page"
    title: qsTr("Agent")

    readonly property AgentScreenModel model: AgentScreenModel {}

    Component.onCompleted: view.model.appear()
    Component.onDestruction: view.model.disappear()

    leading: [
        AgentPasteBanner {},

        AgentConnectSection {
            model: view.model
            Component.onCompleted: view.model.sectionAppeared()
        }
    ]

    trailing: [
        AgentBridgeSection {
            model: view.model.bridge
        },

        AgentAccessSection {
            model: view.model.bridge
        }
    ]
}
