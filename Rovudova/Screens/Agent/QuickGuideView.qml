import QtQuick
import Rovudova.Screens.Agent

// The quick guide as the root view presents it, 560 × 520: a model of its own, so every
// presentation starts at the first page. closed() once it was finished or closed (both stored
// "quickGuideSeen").
QuickGuideContent {
    id: view
    objectName: "guide.view"

    signal closed()

    model: QuickGuideModel {
        onClosed: view.closed()
    }
}
