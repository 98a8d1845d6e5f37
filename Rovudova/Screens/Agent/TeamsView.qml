import QtQuick
import Rovudova.Design
import Rovudova.Screens.Agent

// The Teams tab, built afresh for every showing: the join field starts empty and takes a
// share link from the clipboard again. The team to open (`open`) is shown in its sheet
// (560 × 680), a new one for every opening, which keeps the key it was opened with through
// its closing fade.
TeamsContent {
    id: page
    objectName: "teams.page"
    model: TeamsScreenModel {
        id: screen
    }

    CYSheetHost {
        id: teamHost
        objectName: "teams.teamSheet"
        width: 560
        height: 680

        onAboutToShow: {
            sheetLoader.active = false
            sheetLoader.teamID = screen.open
            sheetLoader.active = true
        }
        // Escape, the close button or the sheet's own end: the screen forgets the team.
        onClosed: {
            sheetLoader.active = false
            screen.closeTeamSheet()
        }

        Loader {
            id: sheetLoader
            property string teamID
            active: false
            sourceComponent: TeamSheet {}
            onLoaded: (sheetLoader.item as TeamSheet).teamID = sheetLoader.teamID

            Connections {
                target: sheetLoader.item as TeamSheet
                function onDone() {
                    teamHost.presented = false
                }
            }
        }
    }

    Connections {
        target: screen
        function onOpenChanged() {
            teamHost.presented = screen.open !== ""
        }
    }
    Component.onCompleted: teamHost.presented = screen.open !== ""
}
