import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Agent

// The owner's invitation section of the team sheet: before the share loads, preparing the
// sharing dialog, the form open with a manager chosen (never expiring), the form inviting, and
// the result area after an invitation; then the whole owner's sheet with the section.
PageFrame {
    title: "Team invitations"

    Row {
        spacing: 16

        Column {
            spacing: 16

            TeamInviteSection {
                width: 528
                model: TeamSheetSample {
                    view: "loading"
                }
            }
            TeamInviteSection {
                width: 528
                model: TeamSheetSample {
                    preparingShare: true
                }
            }
            TeamInviteSection {
                width: 528
                model: TeamSheetSample {
                    showManualInvite: true
                    contact: "dung@example.com"
                    inviteRole: "manager"
                    inviteDays: 0
                }
            }
        }

        Column {
            spacing: 16

            TeamInviteSection {
                width: 528
                model: TeamSheetSample {
                    showManualInvite: true
                    contact: "+84 90 000 0000"
                    inviting: true
                    inviteDays: 30
                }
            }
            TeamInviteSection {
                width: 528
                model: TeamSheetSample {
                    showManualInvite: true
                    invited: "dung@example.com"
                    invitedRole: "manager"
                }
            }
        }

        Rectangle {
            id: frame
            readonly property var sample: TeamSheetSample {
                showManualInvite: true
                invited: "+84 90 000 0000"
            }
            width: 562
            height: 682
            color: CYColor.background
            border.width: 1
            border.color: CYColor.line

            TeamSheetContent {
                anchors.fill: parent
                anchors.margins: 1
                model: frame.sample
                inviteSection: Component {
                    TeamInviteSection {
                        model: frame.sample // qmllint disable unqualified
                    }
                }
            }
        }
    }
}
