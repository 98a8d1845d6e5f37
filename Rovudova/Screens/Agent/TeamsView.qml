import QtQuick
import Rovudova.Screens.Agent

// The Teams tab, built afresh for every showing: the join field starts empty and takes a
// share link from the clipboard again. The team's own sheet belongs to later work: until it
// exists the team to open is kept in the model (`open`, which the UI test host reports) and
// nothing is presented.
TeamsContent {
    objectName: "teams.page"
    model: TeamsScreenModel {}
}
