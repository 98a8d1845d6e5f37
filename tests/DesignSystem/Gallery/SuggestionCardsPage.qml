import QtQuick
import Rovudova.Suggestions
import Rovudova.Gallery

// The suggestion panel's cards as the panel shows them, 328 wide: every kind, the save prompt
// for a new and an existing item, a detected key copied with two others, from an agent and
// from a downloaded file, and leaked keys by one name and by four.
PageFrame {
    title: "Suggestion cards"

    Grid {
        columns: 3
        spacing: 12

        Repeater {
            model: ["suggestion", "agent", "downloaded", "pairing", "passwordSaved", "savePassword",
                    "updatePassword", "teamInvite", "downloadedFile", "exposure", "exposureMany", "diskLow"]

            PanelNoticeCard {
                id: card
                required property string modelData
                readonly property SuggestionSample sample: SuggestionSample { kind: card.modelData }
                model: sample.card
            }
        }
    }
}
