<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="vi">
<context>
    <name>AgentAccessSection</name>
    <message>
        <source>Chưa có lệnh cy hay tool MCP nào xin key.</source>
        <translation>No cy command or MCP tool has asked for a key yet.</translation>
    </message>
    <message>
        <source>Lần truy cập gần đây</source>
        <translation>Recent access</translation>
    </message>
</context>
<context>
    <name>AgentBridgeSection</name>
    <message>
        <source>15 phút</source>
        <translation>15 minutes</translation>
    </message>
    <message>
        <source>5 phút</source>
        <translation>5 minutes</translation>
    </message>
    <message>
        <source>60 phút</source>
        <translation>60 minutes</translation>
    </message>
    <message>
        <source>Chép lệnh</source>
        <translation>Copy command</translation>
    </message>
    <message>
        <source>Cài bằng terminal</source>
        <translation>Install from a terminal</translation>
    </message>
    <message>
        <source>Cầu nối cy &amp; MCP</source>
        <translation>cy &amp; MCP bridge</translation>
    </message>
    <message>
        <source>Mỗi lần</source>
        <translation>Every time</translation>
    </message>
    <message>
        <source>Nhớ lần duyệt</source>
        <translation>Remember approvals</translation>
    </message>
    <message>
        <source>Quên các lần đã duyệt</source>
        <translation>Forget approvals</translation>
    </message>
</context>
<context>
    <name>AgentConnectCard</name>
    <message>
        <source>Cập nhật</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Kết nối tất cả</source>
        <translation>Connect all</translation>
    </message>
    <message>
        <source>Ngắt</source>
        <translation>Disconnect</translation>
    </message>
</context>
<context>
    <name>AgentConnectSection</name>
    <message>
        <source>Chép hướng dẫn thủ công</source>
        <translation>Copy the instructions by hand</translation>
    </message>
    <message>
        <source>Kết nối agent</source>
        <translation>Connect agents</translation>
    </message>
    <message>
        <source>ỨNG DỤNG AI TRÊN MÁY</source>
        <translation>AI APPS ON THIS COMPUTER</translation>
    </message>
</context>
<context>
    <name>AgentInstructionsBlock</name>
    <message>
        <source>Chép hướng dẫn</source>
        <translation>Copy instructions</translation>
    </message>
</context>
<context>
    <name>AgentPasteBanner</name>
    <message>
        <source>Agent dùng key, nhưng không bao giờ thấy key.</source>
        <translation>Agents use your keys, but never see them.</translation>
    </message>
    <message>
        <source>Dán key vào chat = key bị lộ.</source>
        <translation>A key pasted into a chat is a leaked key.</translation>
    </message>
    <message>
        <source>KHÔNG DÁN KEY VÀO CHAT</source>
        <translation>NEVER PASTE A KEY INTO A CHAT</translation>
    </message>
</context>
<context>
    <name>AgentProjectRow</name>
    <message>
        <source>Bỏ kết nối</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Ghi lại hướng dẫn</source>
        <translation>Write instructions again</translation>
    </message>
    <message>
        <source>Mở trong trình quản lý tệp</source>
        <translation>Show in file manager</translation>
    </message>
    <message>
        <source>Thêm</source>
        <translation>More</translation>
    </message>
    <message>
        <source>không xoá tệp trong dự án</source>
        <translation>the project&apos;s files stay</translation>
    </message>
</context>
<context>
    <name>AgentProjectsBlock</name>
    <message>
        <source>THƯ MỤC DỰ ÁN</source>
        <translation>PROJECT FOLDERS</translation>
    </message>
    <message>
        <source>Thêm dự án…</source>
        <translation>Add project…</translation>
    </message>
</context>
<context>
    <name>AgentView</name>
    <message>
        <source>Agent</source>
        <translation>Agent</translation>
    </message>
</context>
<context>
    <name>AppMenuBar</name>
    <message>
        <source>Hướng dẫn nhanh Rovudova</source>
        <translation>Rovudova quick guide</translation>
    </message>
    <message>
        <source>Kho khoá</source>
        <translation>Vault</translation>
    </message>
    <message>
        <source>Khoá ngay</source>
        <translation>Lock now</translation>
    </message>
    <message>
        <source>Lưu nhanh từ clipboard</source>
        <translation>Quick save from the clipboard</translation>
    </message>
    <message>
        <source>Quét lịch sử AI agent</source>
        <translation>Scan AI agent history</translation>
    </message>
    <message>
        <source>Thoát Rovudova</source>
        <translation>Quit Rovudova</translation>
    </message>
    <message>
        <source>Thêm key mới</source>
        <translation>New key</translation>
    </message>
    <message>
        <source>Trợ giúp</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Tạo mật khẩu mạnh</source>
        <translation>Generate a strong password</translation>
    </message>
    <message>
        <source>Tệp</source>
        <translation>File</translation>
    </message>
</context>
<context>
    <name>BrowserSettingsSection</name>
    <message>
        <source>1. Mở **chrome://extensions** (đã chép sẵn) và bật **Developer mode**.</source>
        <translation>1. Open **chrome://extensions** (already copied) and turn on **Developer mode**.</translation>
    </message>
    <message>
        <source>2. Bấm **Load unpacked**, chọn thư mục **browser-extension** vừa hiện trong trình quản lý tệp.</source>
        <translation>2. Click **Load unpacked** and choose the **browser-extension** folder just shown in the file manager.</translation>
    </message>
    <message>
        <source>3. Bấm biểu tượng Rovudova trong ô mật khẩu → **Kết nối** → **Cho phép**.</source>
        <translation>3. Click the Rovudova icon in a password field → **Connect** → **Allow**.</translation>
    </message>
    <message>
        <source>Cài vào Chrome…</source>
        <translation>Install in Chrome…</translation>
    </message>
    <message>
        <source>Cách cài</source>
        <translation>How to install</translation>
    </message>
    <message>
        <source>Ngắt</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Tiện ích trình duyệt</source>
        <translation>Browser extension</translation>
    </message>
    <message>
        <source>Tạo, lưu &amp; điền mật khẩu trên web</source>
        <translation>Create, save &amp; fill passwords on the web</translation>
    </message>
</context>
<context>
    <name>CYCloseButton</name>
    <message>
        <source>Đóng</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>CYConfirmSheet</name>
    <message>
        <source>Huỷ</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CYCopyButton</name>
    <message>
        <source>Đã chép</source>
        <translation>Copied</translation>
    </message>
</context>
<context>
    <name>CYDateField</name>
    <message>
        <source>1 năm</source>
        <translation>1 year</translation>
    </message>
    <message numerus="yes">
        <source>%n ngày</source>
        <translation>
            <numerusform>%n day</numerusform>
            <numerusform>%n days</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CYNeedsInstallSheet</name>
    <message>
        <source>Agent cần lệnh cy trên máy này để dùng key mà không thấy giá trị. Cài một lần, mất vài giây.</source>
        <translation>Agents need the cy command on this computer to use keys without seeing their values. Install it once; it takes a few seconds.</translation>
    </message>
    <message>
        <source>Chưa cài lệnh cy</source>
        <translation>The cy command is not installed</translation>
    </message>
    <message>
        <source>Cài cy &amp; chép lệnh</source>
        <translation>Install cy &amp; copy the command</translation>
    </message>
    <message>
        <source>Huỷ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Vẫn chép lệnh</source>
        <translation>Copy the command anyway</translation>
    </message>
</context>
<context>
    <name>CYNoticeCard</name>
    <message>
        <source>Đóng</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>CYPillButton</name>
    <message>
        <source>Đã chép</source>
        <translation>Copied</translation>
    </message>
</context>
<context>
    <name>ChooseFolderDialog</name>
    <message>
        <source>Huỷ</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CleanupFileRow</name>
    <message>
        <source>Chuyển tệp này vào Thùng rác</source>
        <translation>Move this file to the Trash</translation>
    </message>
    <message>
        <source>Hiện trong trình quản lý tệp</source>
        <translation>Show in file manager</translation>
    </message>
</context>
<context>
    <name>CleanupItemCard</name>
    <message>
        <source>Mở trình quản lý tệp</source>
        <translation>Open in file manager</translation>
    </message>
    <message>
        <source>Nên dọn</source>
        <translation>Recommended</translation>
    </message>
    <message>
        <source>Xem chi tiết</source>
        <translation>Show details</translation>
    </message>
    <message>
        <source>Ẩn chi tiết</source>
        <translation>Hide details</translation>
    </message>
</context>
<context>
    <name>CleanupSheet</name>
    <message>
        <source>Cho phép Rovudova đọc thư mục Home để tính dung lượng lịch sử AI agent.</source>
        <translation>Allow Rovudova to read your Home folder to measure how much space AI agent histories take.</translation>
    </message>
    <message>
        <source>Cho phép — chọn thư mục Home</source>
        <translation>Allow — choose the Home folder</translation>
    </message>
    <message>
        <source>Chuyển vào Thùng rác</source>
        <translation>Move to Trash</translation>
    </message>
    <message>
        <source>Dọn dẹp ổ đĩa</source>
        <translation>Disk cleanup</translation>
    </message>
    <message>
        <source>Không còn gì cần dọn</source>
        <translation>Nothing left to clean</translation>
    </message>
    <message>
        <source>Đang tính dung lượng từng mục…</source>
        <translation>Measuring each group…</translation>
    </message>
</context>
<context>
    <name>CloudShareDialog</name>
    <message>
        <source>Chia sẻ nhóm %@</source>
        <translation>Share team %@</translation>
    </message>
    <message>
        <source>Chép liên kết</source>
        <translation>Copy link</translation>
    </message>
    <message>
        <source>Email hoặc số điện thoại</source>
        <translation>E-mail or phone number</translation>
    </message>
    <message>
        <source>Gửi qua email</source>
        <translation>Send by e-mail</translation>
    </message>
    <message>
        <source>Liên kết của nhóm</source>
        <translation>Team link</translation>
    </message>
    <message>
        <source>Mời</source>
        <translation>Invite</translation>
    </message>
    <message>
        <source>Mời bằng email hoặc số điện thoại của tài khoản đám mây. Người được mời vào nhóm qua liên kết bên dưới.</source>
        <translation>Invite by the e-mail or phone number of a cloud account. Invited people join through the link below.</translation>
    </message>
    <message>
        <source>Quản lý</source>
        <translation>Manager</translation>
    </message>
    <message>
        <source>Quản lý xem, thêm và sửa key của nhóm.</source>
        <translation>Managers see, add and change the team&apos;s keys.</translation>
    </message>
    <message>
        <source>Thành viên</source>
        <translation>Member</translation>
    </message>
    <message>
        <source>Thành viên chỉ xem và dùng key của nhóm.</source>
        <translation>Members only see and use the team&apos;s keys.</translation>
    </message>
    <message>
        <source>Xong</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Đang mời…</source>
        <translation>Inviting…</translation>
    </message>
    <message>
        <source>Đã mời %@</source>
        <translation>Invited %@</translation>
    </message>
</context>
<context>
    <name>CloudShareWindow</name>
    <message>
        <source>Chia sẻ nhóm</source>
        <translation>Share team</translation>
    </message>
</context>
<context>
    <name>CreateTeamSheet</name>
    <message>
        <source>Tạo nhóm</source>
        <translation>Create team</translation>
    </message>
    <message>
        <source>Nhóm nằm trong đám mây của bạn</source>
        <translation>The team lives in your cloud</translation>
    </message>
    <message>
        <source>Tên nhóm</source>
        <translation>Team name</translation>
    </message>
    <message>
        <source>Ví dụ: Dobbin – Prod</source>
        <translation>E.g. Dobbin – Prod</translation>
    </message>
    <message>
        <source>Bạn là chủ nhóm: mời người, đổi quyền, xoá người. Có thể tạo nhiều nhóm để tách quyền (Prod, Dev…).</source>
        <translation>You are the owner: invite people, change roles, remove people. Create several teams to separate access (Prod, Dev…).</translation>
    </message>
</context>
<context>
    <name>DiskCard</name>
    <message>
        <source>Dọn dẹp…</source>
        <translation>Clean up…</translation>
    </message>
</context>
<context>
    <name>EditorFieldsSection</name>
    <message>
        <source>Bí mật — bấm để đánh dấu công khai</source>
        <translation>Secret — click to mark as public</translation>
    </message>
    <message>
        <source>Công khai — bấm để đánh dấu bí mật</source>
        <translation>Public — click to mark as secret</translation>
    </message>
    <message>
        <source>Giá trị</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Key có nhiều phần? Thêm Secret Access Key, Client Secret, Region… vào cùng một key.</source>
        <translation>A key in several parts? Add the Secret Access Key, Client Secret, Region… to the same key.</translation>
    </message>
    <message>
        <source>Nhãn</source>
        <translation>Label</translation>
    </message>
    <message>
        <source>Thêm trường</source>
        <translation>Add field</translation>
    </message>
    <message>
        <source>Trường khác</source>
        <translation>Other fields</translation>
    </message>
    <message>
        <source>Trường tuỳ chỉnh</source>
        <translation>Custom field</translation>
    </message>
    <message>
        <source>TÊN_BIẾN</source>
        <translation>VAR_NAME</translation>
    </message>
    <message>
        <source>Tên biến môi trường</source>
        <translation>Environment variable name</translation>
    </message>
    <message>
        <source>Xoá trường</source>
        <translation>Remove field</translation>
    </message>
</context>
<context>
    <name>EditorKindSection</name>
    <message>
        <source>Loại</source>
        <translation>Kind</translation>
    </message>
</context>
<context>
    <name>EditorNoteSection</name>
    <message>
        <source>Dùng cho dự án nào, quyền gì…</source>
        <translation>Which project it is for, what it may do…</translation>
    </message>
    <message>
        <source>Ghi chú</source>
        <translation>Note</translation>
    </message>
</context>
<context>
    <name>EditorRotationSection</name>
    <message>
        <source>Key có ngày hết hạn</source>
        <translation>Key has an expiry date</translation>
    </message>
    <message>
        <source>Nhắc rotate</source>
        <translation>Rotation reminder</translation>
    </message>
</context>
<context>
    <name>EmptyDetail</name>
    <message>
        <source>Chọn một key bên trái</source>
        <translation>Choose a key on the left</translation>
    </message>
    <message>
        <source>Hoặc nhấn + để lưu key vừa tạo. Bé Chốt sẽ tự nhận diện dịch vụ và tên biến.</source>
        <translation>Or press + to save a key you just created. Bé Chốt recognises the service and the variable name by itself.</translation>
    </message>
</context>
<context>
    <name>LeakScanPanel</name>
    <message>
        <source>Bé Chốt đọc lịch sử Claude Code, Codex, Gemini, Cursor và shell **ngay trên máy tính** để biết key nào đã bị dán vào chat. Chỉ đọc, không gửi gì ra ngoài.</source>
        <translation>Bé Chốt reads the histories of Claude Code, Codex, Gemini, Cursor and your shell **right on this computer** to find keys pasted into a chat. Read only, nothing is sent out.</translation>
    </message>
    <message>
        <source>Cho phép quét — chọn thư mục Home</source>
        <translation>Allow scanning — choose your Home folder</translation>
    </message>
    <message>
        <source>DỮ LIỆU</source>
        <translation>DATA</translation>
    </message>
    <message>
        <source>Lịch sử quét</source>
        <translation>Scan history</translation>
    </message>
    <message>
        <source>PHÁT HIỆN</source>
        <translation>FOUND</translation>
    </message>
    <message>
        <source>Thêm</source>
        <translation>More</translation>
    </message>
    <message>
        <source>TỆP</source>
        <translation>FILES</translation>
    </message>
    <message>
        <source>Đang kiểm tra</source>
        <translation>Checking</translation>
    </message>
</context>
<context>
    <name>LeakScanRadar</name>
    <message>
        <source>An toàn</source>
        <translation>Safe</translation>
    </message>
    <message>
        <source>Có key bị lộ</source>
        <translation>A key is exposed</translation>
    </message>
    <message>
        <source>Đang quét %lld phần trăm</source>
        <translation>Scanning %lld percent</translation>
    </message>
</context>
<context>
    <name>LockView</name>
    <message>
        <source>Kho khoá đang ngủ. Mở bằng %@ để dùng key của bạn.</source>
        <translation>The vault is asleep. Open it with your %@ to use your keys.</translation>
    </message>
    <message>
        <source>Máy chưa đặt mật khẩu — hãy bật để bảo vệ kho</source>
        <translation>This computer has no password — set one to protect the vault</translation>
    </message>
    <message>
        <source>Mã hoá AES-256 trên máy · đám mây riêng của bạn · không máy chủ nào khác</source>
        <translation>AES-256 encrypted on this computer · your own cloud · no other server</translation>
    </message>
    <message>
        <source>Mở khoá</source>
        <translation>Unlock</translation>
    </message>
    <message>
        <source>rovudova.</source>
        <translation>rovudova.</translation>
    </message>
</context>
<context>
    <name>MCPDiagram</name>
    <message>
        <source>App AI</source>
        <translation>AI apps</translation>
    </message>
    <message>
        <source>Claude · Cursor · Codex</source>
        <translation>Claude · Cursor · Codex</translation>
    </message>
    <message>
        <source>Rovudova</source>
        <translation>Rovudova</translation>
    </message>
    <message>
        <source>chỉ tên key</source>
        <translation>key names only</translation>
    </message>
    <message>
        <source>tool MCP</source>
        <translation>MCP tool</translation>
    </message>
</context>
<context>
    <name>MacSidebar</name>
    <message>
        <source>Khoá ngay</source>
        <translation>Lock now</translation>
    </message>
    <message>
        <source>rovudova.</source>
        <translation>rovudova.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Rovudova</source>
        <translation>Rovudova</translation>
    </message>
</context>
<context>
    <name>PasswordGeneratorPanel</name>
    <message>
        <source>Bỏ ký tự dễ nhầm</source>
        <translation>Avoid look-alike characters</translation>
    </message>
    <message>
        <source>Dùng mật khẩu này</source>
        <translation>Use this password</translation>
    </message>
    <message>
        <source>Ký hiệu !@#</source>
        <translation>Symbols !@#</translation>
    </message>
    <message>
        <source>Số 0–9</source>
        <translation>Digits 0–9</translation>
    </message>
    <message>
        <source>Tạo lại</source>
        <translation>Generate again</translation>
    </message>
    <message>
        <source>Tạo mật khẩu mạnh</source>
        <translation>Generate a strong password</translation>
    </message>
    <message>
        <source>Độ dài</source>
        <translation>Length</translation>
    </message>
</context>
<context>
    <name>PasswordPromptPane</name>
    <message>
        <source>Huỷ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Mật khẩu</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Người dùng</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Xác nhận</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>PasswordStrengthBar</name>
    <message>
        <source>%@ · ~%lld bit</source>
        <translation>%@ · ~%lld bits</translation>
    </message>
    <message>
        <source>Khá</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>Mạnh</source>
        <translation>Strong</translation>
    </message>
    <message>
        <source>Tạm</source>
        <translation>Fair</translation>
    </message>
    <message>
        <source>Yếu</source>
        <translation>Weak</translation>
    </message>
</context>
<context>
    <name>QuickGuideAgentStatus</name>
    <message>
        <source>Kết nối agent</source>
        <translation>Connect agents</translation>
    </message>
    <message>
        <source>Thử lại</source>
        <translation>Try again</translation>
    </message>
</context>
<context>
    <name>QuickGuideContent</name>
    <message>
        <source>Hướng dẫn nhanh</source>
        <translation>Quick guide</translation>
    </message>
    <message>
        <source>rovudova.</source>
        <translation>rovudova.</translation>
    </message>
</context>
<context>
    <name>RecoveryCodeEntrySheet</name>
    <message>
        <source>Huỷ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Mã gồm 24 ký tự, tạo trong Cài đặt của máy đang đồng bộ tài khoản.</source>
        <translation>The code has 24 characters; make it in Settings on the computer that syncs the account.</translation>
    </message>
    <message>
        <source>Mã khôi phục</source>
        <translation>Recovery code</translation>
    </message>
    <message>
        <source>Nhập mã khôi phục</source>
        <translation>Enter the recovery code</translation>
    </message>
    <message>
        <source>Xác nhận</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>RecoveryCodeSheet</name>
    <message>
        <source>Mã khôi phục</source>
        <translation>Recovery code</translation>
    </message>
    <message>
        <source>Nhập mã này trong Cài đặt của máy kia. Mã chỉ hiện một lần.</source>
        <translation>Enter this code in Settings on the other computer. The code is shown only once.</translation>
    </message>
    <message>
        <source>Xong</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>RotateChecklistContent</name>
    <message>
        <source>Rotate key đã chia sẻ</source>
        <translation>Rotate shared keys</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>Đã rotate</source>
        <translation>Rotated</translation>
    </message>
    <message>
        <source>Xong</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Để sau</source>
        <translation>Later</translation>
    </message>
</context>
<context>
    <name>RotateSheetContent</name>
    <message>
        <source>Copy key mới</source>
        <translation>Copy the new key</translation>
    </message>
    <message>
        <source>Copy key ở trang nhà cung cấp — Rovudova tự điền vào đây.</source>
        <translation>Copy the key on the provider&apos;s page — Rovudova fills it in here.</translation>
    </message>
    <message>
        <source>Dán</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Lưu key mới</source>
        <translation>Save the new key</translation>
    </message>
    <message>
        <source>Mở %@</source>
        <translation>Open %@</translation>
    </message>
    <message>
        <source>Mở trang quản lý key, tạo key mới cùng quyền với key cũ.</source>
        <translation>Open the key management page and create a new key with the same permissions as the old one.</translation>
    </message>
    <message>
        <source>Nhớ thu hồi key cũ — chỉ đổi trong Rovudova thì key đã lộ vẫn còn dùng được.</source>
        <translation>Remember to revoke the old key — changing it only in Rovudova leaves the leaked key usable.</translation>
    </message>
    <message>
        <source>Rotate key</source>
        <translation>Rotate key</translation>
    </message>
    <message>
        <source>Thu hồi key cũ</source>
        <translation>Revoke the old key</translation>
    </message>
    <message>
        <source>Tôi đã thu hồi key cũ</source>
        <translation>I have revoked the old key</translation>
    </message>
    <message>
        <source>Tạo key mới</source>
        <translation>Create a new key</translation>
    </message>
    <message>
        <source>Xoá / revoke key cũ ở trang nhà cung cấp để key đã lộ hết tác dụng.</source>
        <translation>Delete / revoke the old key on the provider&apos;s page so that the leaked key stops working.</translation>
    </message>
    <message>
        <source>Đang chờ bạn copy key mới…</source>
        <translation>Waiting for you to copy the new key…</translation>
    </message>
    <message>
        <source>Đây vẫn là key cũ.</source>
        <translation>This is still the old key.</translation>
    </message>
    <message>
        <source>Đã tự nhận key mới từ clipboard</source>
        <translation>New key picked up from the clipboard</translation>
    </message>
</context>
<context>
    <name>Rovudova</name>
    <message>
        <source>%@ bị lộ — cần rotate</source>
        <translation>%@ exposed — rotate it</translation>
    </message>
    <message>
        <source>%@ chưa lưu, nằm trong %@</source>
        <translation>%@ not saved, found in %@</translation>
    </message>
    <message>
        <source>%@ cập nhật key %@</source>
        <translation>%@ updated key %@</translation>
    </message>
    <message>
        <source>%@ gửi qua MCP</source>
        <translation>%@ sent it over MCP</translation>
    </message>
    <message>
        <source>%@ không phải là tệp thông thường nên được giữ nguyên.</source>
        <translation>%@ is not a regular file, so it was left unchanged.</translation>
    </message>
    <message>
        <source>%@ không đọc được dưới dạng văn bản UTF-8 nên được giữ nguyên.</source>
        <translation>%@ cannot be read as UTF-8 text, so it was left unchanged.</translation>
    </message>
    <message>
        <source>%@ liên tục bị chương trình khác thay đổi nên được giữ nguyên. Hãy thử lại sau.</source>
        <translation>%@ kept being changed by another program, so it was left unchanged. Try again later.</translation>
    </message>
    <message>
        <source>%@ là liên kết trỏ tới tệp không còn tồn tại (dangling link) nên được giữ nguyên.</source>
        <translation>%@ is a dangling link (it points to a file that does not exist), so it was left unchanged.</translation>
    </message>
    <message>
        <source>%@ muốn dùng %@ %@</source>
        <translation>%@ wants to use %@ %@</translation>
    </message>
    <message>
        <source>%@ muốn kết nối Rovudova</source>
        <translation>%@ wants to connect to Rovudova</translation>
    </message>
    <message>
        <source>%@ thêm key %@</source>
        <translation>%@ added key %@</translation>
    </message>
    <message>
        <source>%@ trong %@</source>
        <translation>%@ in %@</translation>
    </message>
    <message>
        <source>%@ trong tệp tải về %@</source>
        <translation>%@ in the downloaded file %@</translation>
    </message>
    <message>
        <source>%@ xuất hiện trong lịch sử AI agent / shell. Mở Rovudova để rotate.</source>
        <translation>%@ appeared in an AI agent / shell history. Open Rovudova to rotate.</translation>
    </message>
    <message>
        <source>%@ · %@</source>
        <translation>%@ · %@</translation>
    </message>
    <message>
        <source>%@ · che giá trị</source>
        <translation>%@ · values masked</translation>
    </message>
    <message>
        <source>%@ · chỉ xem</source>
        <translation>%@ · view only</translation>
    </message>
    <message>
        <source>%@ đã mới nhất</source>
        <translation>%@ is up to date</translation>
    </message>
    <message>
        <source>%@ đề nghị lưu %@</source>
        <translation>%@ suggests saving %@</translation>
    </message>
    <message>
        <source>%@: %@</source>
        <translation>%@: %@</translation>
    </message>
    <message>
        <source>%@: %lld phát hiện</source>
        <translation>%@: %lld found</translation>
    </message>
    <message>
        <source>%@: chưa cài</source>
        <translation>%@: not installed</translation>
    </message>
    <message>
        <source>%@: không có quyền truy cập (permission denied) nên được giữ nguyên.</source>
        <translation>%@: permission denied, so it was left unchanged.</translation>
    </message>
    <message>
        <source>%@: sạch%@</source>
        <translation>%@: clean%@</translation>
    </message>
    <message>
        <source>%@: đang chờ — rê chuột để bỏ qua</source>
        <translation>%@: waiting — hover to skip</translation>
    </message>
    <message>
        <source>%@: đang quét</source>
        <translation>%@: scanning</translation>
    </message>
    <message>
        <source>%@: đã bỏ qua</source>
        <translation>%@: skipped</translation>
    </message>
    <message>
        <source>%lld</source>
        <translation>%lld</translation>
    </message>
    <message>
        <source>%lld giây</source>
        <translation>%lld s</translation>
    </message>
    <message>
        <source>%lld key bị lộ</source>
        <translation>Exposed keys: %lld</translation>
    </message>
    <message>
        <source>%lld key bị lộ — rotate ngay</source>
        <translation>Exposed keys: %lld — rotate now</translation>
    </message>
    <message>
        <source>%lld key cần rotate</source>
        <translation>Keys to rotate: %lld</translation>
    </message>
    <message>
        <source>%lld key đến hạn rotate</source>
        <translation>Keys due for rotation: %lld</translation>
    </message>
    <message>
        <source>%lld phút</source>
        <translation>%lld min</translation>
    </message>
    <message>
        <source>**Key này đã lộ** trong %@. Rotate ngay nhé!</source>
        <translation>**This key was exposed** in %@. Rotate it now!</translation>
    </message>
    <message>
        <source>99+</source>
        <translation>99+</translation>
    </message>
    <message>
        <source>&lt;lệnh cần key&gt;</source>
        <translation>&lt;command that needs the key&gt;</translation>
    </message>
    <message>
        <source>AES-256</source>
        <translation>AES-256</translation>
    </message>
    <message>
        <source>API key</source>
        <translation>API key</translation>
    </message>
    <message>
        <source>Agent gọi tool, không cầm key</source>
        <translation>Agents use a tool, not the key</translation>
    </message>
    <message>
        <source>Agent xin key qua lệnh cy run hoặc tool MCP, bạn duyệt bằng %@. Tự cập nhật khi kho đổi.</source>
        <translation>Agents ask for keys through cy run or the MCP tool, and you approve with your %@. Kept up to date when the vault changes.</translation>
    </message>
    <message>
        <source>An toàn</source>
        <translation>Safety</translation>
    </message>
    <message>
        <source>Apple key (App Store Connect / APNs)</source>
        <translation>Apple key (App Store Connect / APNs)</translation>
    </message>
    <message>
        <source>Bé Chốt tự hào</source>
        <translation>Bé Chốt is proud</translation>
    </message>
    <message>
        <source>Bé Chốt đang lo lắng</source>
        <translation>Bé Chốt is worried</translation>
    </message>
    <message>
        <source>Bé Chốt đang mỉm cười</source>
        <translation>Bé Chốt is smiling</translation>
    </message>
    <message>
        <source>Bé Chốt đang ngủ</source>
        <translation>Bé Chốt is asleep</translation>
    </message>
    <message>
        <source>Bạn chưa được mời vào nhóm chia sẻ này</source>
        <translation>You have not been invited to this share</translation>
    </message>
    <message>
        <source>Bạn không còn trong nhóm %@</source>
        <translation>You are no longer in the team %@</translation>
    </message>
    <message>
        <source>Bạn không có quyền làm việc này trong nhóm</source>
        <translation>You don&apos;t have permission to do this in the team</translation>
    </message>
    <message>
        <source>Bạn đã từ chối</source>
        <translation>You refused</translation>
    </message>
    <message>
        <source>Bản ghi trình duyệt Antigravity</source>
        <translation>Antigravity browser recordings</translation>
    </message>
    <message>
        <source>Bản ghi đã được thay đổi ở nơi khác</source>
        <translation>The record was changed elsewhere</translation>
    </message>
    <message>
        <source>Bảo agent chạy `cy run OPENAI_API_KEY -- npm run dev`. Key đi thẳng vào tiến trình, chat chỉ có tên biến.</source>
        <translation>Ask the agent to run `cy run OPENAI_API_KEY -- npm run dev`. The key goes straight into the process; the chat only sees the variable name.</translation>
    </message>
    <message>
        <source>Bấm một lần, Rovudova tự cài vào mọi app AI đang có trên máy: hướng dẫn (chỉ tên key, không có giá trị) và tool MCP. Agent xin key khi cần, bạn duyệt bằng %@.</source>
        <translation>One click and Rovudova sets up every AI app on this computer: instructions (key names only, never values) and the MCP tool. Agents ask for a key when they need one, and you approve with your %@.</translation>
    </message>
    <message>
        <source>Bắt đầu dùng</source>
        <translation>Start using</translation>
    </message>
    <message>
        <source>Bị lộ · cần rotate</source>
        <translation>Exposed · rotate now</translation>
    </message>
    <message>
        <source>Bỏ lọc %@</source>
        <translation>Remove filter %@</translation>
    </message>
    <message>
        <source>Bỏ qua</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>Bộ nhớ đệm, editor tự tạo lại khi cần. Nên thoát editor trước khi dọn.</source>
        <translation>Caches the editor rebuilds when it needs them. Quit the editor before cleaning.</translation>
    </message>
    <message>
        <source>Cache của Cursor / VS Code</source>
        <translation>Cursor / VS Code cache</translation>
    </message>
    <message>
        <source>Che giá trị</source>
        <translation>Values masked</translation>
    </message>
    <message>
        <source>Chia sẻ key cho nhóm</source>
        <translation>Share keys with your team</translation>
    </message>
    <message>
        <source>Cho phép</source>
        <translation>Allow</translation>
    </message>
    <message>
        <source>Cho phép dọn dẹp</source>
        <translation>Allow cleanup</translation>
    </message>
    <message>
        <source>Cho phép quét</source>
        <translation>Allow scanning</translation>
    </message>
    <message>
        <source>Chuyển vào</source>
        <translation>Move to</translation>
    </message>
    <message>
        <source>Chuyển vào Thùng rác</source>
        <translation>Move to Trash</translation>
    </message>
    <message>
        <source>Chép kèm giá trị · tự xoá sau %llds</source>
        <translation>Copy with the value · cleared after %llds</translation>
    </message>
    <message>
        <source>Chưa app nào nối qua MCP — bấm Kết nối tất cả</source>
        <translation>No app is connected through MCP — press Connect all</translation>
    </message>
    <message>
        <source>Chưa bật canh lịch sử agent</source>
        <translation>Agent history watch is off</translation>
    </message>
    <message>
        <source>Chưa cài</source>
        <translation>Not installed</translation>
    </message>
    <message>
        <source>Chưa có khoá đồng bộ</source>
        <translation>No sync key yet</translation>
    </message>
    <message>
        <source>Chưa có mã khôi phục: hãy tạo mã trên máy đang đồng bộ tài khoản này</source>
        <translation>There is no recovery code yet: make one on a computer that syncs this account</translation>
    </message>
    <message>
        <source>Chưa lưu được key — kho chưa mở, thử lại sau giây lát.</source>
        <translation>The key was not saved — the vault is not open yet. Try again in a moment.</translation>
    </message>
    <message>
        <source>Chưa quét lần nào</source>
        <translation>Not scanned yet</translation>
    </message>
    <message>
        <source>Chưa thấy agent nào trong Home</source>
        <translation>No agent found in Home</translation>
    </message>
    <message>
        <source>Chưa đăng nhập tài khoản đám mây</source>
        <translation>Not signed in to a cloud account</translation>
    </message>
    <message>
        <source>Chưa đăng nhập đám mây</source>
        <translation>Not signed in to the cloud</translation>
    </message>
    <message>
        <source>Chưa đẩy key nào — đồng bộ đám mây chưa chạy</source>
        <translation>No key was sent — cloud sync is not running</translation>
    </message>
    <message>
        <source>Chỉ giá trị</source>
        <translation>Value only</translation>
    </message>
    <message>
        <source>Chỉ trên máy bạn &amp; đám mây của bạn</source>
        <translation>Only on your computer &amp; in your cloud</translation>
    </message>
    <message>
        <source>Chỉ trên máy này</source>
        <translation>Only on this computer</translation>
    </message>
    <message>
        <source>Chỉ đọc</source>
        <translation>Read only</translation>
    </message>
    <message>
        <source>Chọn thư mục Home của bạn để Rovudova quét lịch sử AI agent ngay trên máy (chỉ đọc).</source>
        <translation>Choose your Home folder so Rovudova can scan AI agent histories right on this computer (read only).</translation>
    </message>
    <message>
        <source>Chọn thư mục Home để Rovudova chuyển tệp đã chọn vào Thùng rác (khôi phục được).</source>
        <translation>Choose your Home folder so Rovudova can move the files you pick to the Trash (they can be restored).</translation>
    </message>
    <message>
        <source>Chọn thư mục Home để Rovudova ghi hướng dẫn (chỉ tên biến, không có key) vào tệp toàn cục của Claude Code, Codex, Gemini CLI.</source>
        <translation>Choose your Home folder so that Rovudova can write instructions (variable names only, no keys) into the global files of Claude Code, Codex and Gemini CLI.</translation>
    </message>
    <message>
        <source>Chọn thư mục dự án</source>
        <translation>Choose a project folder</translation>
    </message>
    <message>
        <source>Chờ khoá đám mây</source>
        <translation>Waiting for the cloud key</translation>
    </message>
    <message>
        <source>Đang kết nối lại với đám mây…</source>
        <translation>Reconnecting to the cloud…</translation>
    </message>
    <message>
        <source>%@ vừa được đổi trên máy khác: bản sửa của bạn được giữ lại làm giá trị trước</source>
        <translation>%@ was changed on another computer: your edit was kept as its previous value</translation>
    </message>
    <message>
        <source>Không mở được key %@ tải từ đám mây</source>
        <translation>The key %@ fetched from the cloud could not be opened</translation>
    </message>
    <message>
        <source>Key %@ chưa đồng bộ được: %@</source>
        <translation>The key %@ could not be synced: %@</translation>
    </message>
    <message>
        <source>Chủ nhóm</source>
        <translation>Owner</translation>
    </message>
    <message>
        <source>Copy key hay tải tệp key về (AWS, Google, .pem…) — một thẻ nhỏ ở góc màn hình gợi ý cất vào kho.</source>
        <translation>Copy a key or download a key file (AWS, Google, .pem…) — a small card in the corner of the screen offers to put it in the vault.</translation>
    </message>
    <message>
        <source>Copy là lưu</source>
        <translation>Copy to save</translation>
    </message>
    <message>
        <source>Ctrl+Alt+K</source>
        <translation>Ctrl+Alt+K</translation>
    </message>
    <message>
        <source>Ctrl+Alt+P</source>
        <translation>Ctrl+Alt+P</translation>
    </message>
    <message>
        <source>Cài Claude Code, Cursor, Codex… rồi bấm Cập nhật.</source>
        <translation>Install Claude Code, Cursor, Codex… then press Update.</translation>
    </message>
    <message>
        <source>Cài lại cy</source>
        <translation>Reinstall cy</translation>
    </message>
    <message>
        <source>Cài lệnh cy</source>
        <translation>Install the cy command</translation>
    </message>
    <message>
        <source>Cá nhân</source>
        <translation>Personal</translation>
    </message>
    <message>
        <source>Còn %@</source>
        <translation>%@ free</translation>
    </message>
    <message>
        <source>Còn trống %@ · tệp vào Thùng rác, khôi phục được</source>
        <translation>%@ free · files go to the Trash and can be restored</translation>
    </message>
    <message>
        <source>Còn trống %@ · đã dọn %@</source>
        <translation>%@ free · cleaned %@</translation>
    </message>
    <message>
        <source>Có trên máy</source>
        <translation>Installed</translation>
    </message>
    <message>
        <source>Cả lô bị từ chối vì có một mục lỗi</source>
        <translation>The batch was refused because one of its items failed</translation>
    </message>
    <message>
        <source>Cấp quyền tối thiểu</source>
        <translation>Grant the least access</translation>
    </message>
    <message>
        <source>Cấp quyền đọc thư mục Home một lần để bắt đầu.</source>
        <translation>Allow reading your Home folder once to start.</translation>
    </message>
    <message>
        <source>Cấu hình %@</source>
        <translation>Config %@</translation>
    </message>
    <message>
        <source>Cần xử lý</source>
        <translation>Needs attention</translation>
    </message>
    <message>
        <source>Cần đăng nhập đám mây để dùng kho nhóm</source>
        <translation>Sign in to the cloud to use team vaults</translation>
    </message>
    <message>
        <source>Cẩn thận lịch sử shell</source>
        <translation>Mind your shell history</translation>
    </message>
    <message>
        <source>Cập nhật</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Cập nhật mật khẩu %@?</source>
        <translation>Update the password for %@?</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Dán key vừa tạo — Bé Chốt lo phần còn lại.</source>
        <translation>Paste the key you just made — Bé Chốt does the rest.</translation>
    </message>
    <message>
        <source>Dòng .env</source>
        <translation>.env line</translation>
    </message>
    <message>
        <source>Dùng chung một key cho nhiều nơi: lộ một chỗ là lộ tất cả, và khó biết rotate thì hỏng chỗ nào.</source>
        <translation>One key shared by many places: a leak in one is a leak in all, and it is hard to tell what a rotation will break.</translation>
    </message>
    <message>
        <source>Dọn %@</source>
        <translation>Clean %@</translation>
    </message>
    <message>
        <source>Dọn dẹp</source>
        <translation>Clean up</translation>
    </message>
    <message>
        <source>Dừng · %lld%%</source>
        <translation>Stop · %lld%%</translation>
    </message>
    <message>
        <source>Firebase Admin SDK</source>
        <translation>Firebase Admin SDK</translation>
    </message>
    <message>
        <source>Giữ tệp</source>
        <translation>Keep file</translation>
    </message>
    <message>
        <source>Google service account</source>
        <translation>Google service account</translation>
    </message>
    <message>
        <source>Hiện %@</source>
        <translation>Show %@</translation>
    </message>
    <message>
        <source>Hoàn tác</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Hướng dẫn cy run</source>
        <translation>cy run instructions</translation>
    </message>
    <message>
        <source>Hướng dẫn cy run + tool MCP</source>
        <translation>cy run instructions + MCP tool</translation>
    </message>
    <message>
        <source>Hết hạn</source>
        <translation>Expires</translation>
    </message>
    <message>
        <source>Hết hạn %@</source>
        <translation>Expires %@</translation>
    </message>
    <message>
        <source>Hỏi %@ mỗi lần agent xin key</source>
        <translation>Asks for your %@ each time an agent requests a key</translation>
    </message>
    <message>
        <source>Hội thoại Antigravity cũ hơn 30 ngày</source>
        <translation>Antigravity conversations older than 30 days</translation>
    </message>
    <message>
        <source>Hội thoại và bộ nhớ của agent Antigravity. Xoá thì mất ngữ cảnh các cuộc trò chuyện cũ.</source>
        <translation>The Antigravity agent&apos;s conversations and memory. Deleting them loses the context of old conversations.</translation>
    </message>
    <message>
        <source>ID tiện ích: %@ — chỉ cho phép nếu bạn vừa bấm Kết nối trong tiện ích Rovudova.</source>
        <translation>Extension ID: %@ — allow only if you just clicked Connect in the Rovudova extension.</translation>
    </message>
    <message>
        <source>JSON không hợp lệ ở vị trí %@: %@</source>
        <translation>Invalid JSON at position %@: %@</translation>
    </message>
    <message>
        <source>Key AWS</source>
        <translation>AWS key</translation>
    </message>
    <message>
        <source>Key bị lộ — cần rotate</source>
        <translation>Key exposed — rotate it</translation>
    </message>
    <message>
        <source>Key không còn tồn tại</source>
        <translation>The key no longer exists</translation>
    </message>
    <message>
        <source>Key lộ rồi? Rotate ngay</source>
        <translation>Key leaked? Rotate it now</translation>
    </message>
    <message>
        <source>Key này **đã hết hạn**. Tạo key mới rồi dán vào đây để cập nhật.</source>
        <translation>This key **has expired**. Create a new one and paste it here to update it.</translation>
    </message>
    <message>
        <source>Key sẽ hết hạn %@. Chuẩn bị key mới nhé.</source>
        <translation>The key expires %@. Get a new one ready.</translation>
    </message>
    <message>
        <source>Key được mã hoá ngay trên máy. Không có máy chủ Rovudova.</source>
        <translation>Keys are encrypted right on your computer. There is no Rovudova server.</translation>
    </message>
    <message>
        <source>Kho cá nhân</source>
        <translation>Personal vault</translation>
    </message>
    <message>
        <source>Kho nhóm %@</source>
        <translation>Team vault %@</translation>
    </message>
    <message>
        <source>Kho trên máy đã có nhưng chưa tìm thấy khoá của nó (kho khoá của máy chưa sẵn sàng?). Kho chưa được mở và không bị ghi đè; lần mở sau sẽ thử lại.</source>
        <translation>The vault on this computer exists, but its key was not found (is the system keyring not ready?). The vault was not opened and nothing was overwritten; the next start will try again.</translation>
    </message>
    <message>
        <source>Kho đám mây thuộc một phiên bản mới hơn của ứng dụng</source>
        <translation>The cloud store belongs to a newer version of the application</translation>
    </message>
    <message>
        <source>Kho đám mây đang bận, hãy thử lại</source>
        <translation>The cloud store is busy; try again</translation>
    </message>
    <message>
        <source>Khoá bằng %@</source>
        <translation>Lock with your %@</translation>
    </message>
    <message>
        <source>Khoá ngay</source>
        <translation>Lock now</translation>
    </message>
    <message>
        <source>Khoá đồng bộ sẵn sàng trên máy này</source>
        <translation>The sync key is ready on this computer</translation>
    </message>
    <message>
        <source>Khác</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>Không</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Không chuyển được — tệp đang được dùng?</source>
        <translation>Could not move — are the files in use?</translation>
    </message>
    <message>
        <source>Không có mạng</source>
        <translation>The network is unavailable</translation>
    </message>
    <message>
        <source>Không có mạng. Thử lại sau.</source>
        <translation>No network. Try again later.</translation>
    </message>
    <message>
        <source>Không có quyền ghi vào thư mục Home.</source>
        <translation>No permission to write to the Home folder.</translation>
    </message>
    <message>
        <source>Không có quyền thực hiện thao tác này</source>
        <translation>You do not have permission to do this</translation>
    </message>
    <message>
        <source>Không có trong kho</source>
        <translation>Not in the vault</translation>
    </message>
    <message>
        <source>Không giải mã được kho trên máy (đã sao lưu tệp cũ)</source>
        <translation>Could not decrypt the vault on this computer (the old file was backed up)</translation>
    </message>
    <message>
        <source>Không giải mã được kho trên máy và không sao lưu được tệp cũ, nên kho chưa được mở</source>
        <translation>Could not decrypt the vault on this computer nor back up the old file, so the vault was not opened</translation>
    </message>
    <message>
        <source>Không gửi đi</source>
        <translation>Nothing sent</translation>
    </message>
    <message>
        <source>Không lưu được kho trên máy: %@</source>
        <translation>Could not save the vault on this computer: %@</translation>
    </message>
    <message>
        <source>Không lưu được mật khẩu %@</source>
        <translation>Could not save the password for %@</translation>
    </message>
    <message>
        <source>Không mã hoá được dữ liệu của kho</source>
        <translation>Could not encrypt the vault&apos;s data</translation>
    </message>
    <message>
        <source>Không mở được %@ — thư mục đã chuyển hoặc bị xoá. Kết nối lại.</source>
        <translation>Cannot open %@ — the folder was moved or deleted. Connect it again.</translation>
    </message>
    <message>
        <source>Không mở được chương trình thư</source>
        <translation>Couldn&apos;t open the mail program</translation>
    </message>
    <message>
        <source>Không mở được kho đám mây</source>
        <translation>The cloud store cannot be opened</translation>
    </message>
    <message>
        <source>Không phải key</source>
        <translation>Not a key</translation>
    </message>
    <message>
        <source>Không sửa được mục rovudova tại chỗ một cách an toàn nên tệp được giữ nguyên.</source>
        <translation>The rovudova entry cannot be edited safely in place, so the file was left unchanged.</translation>
    </message>
    <message>
        <source>Không tài khoản</source>
        <translation>No account</translation>
    </message>
    <message>
        <source>Không tìm thấy mục này</source>
        <translation>The item was not found</translation>
    </message>
    <message>
        <source>Không tìm thấy người này trên đám mây</source>
        <translation>This person wasn&apos;t found in the cloud</translation>
    </message>
    <message>
        <source>Không tìm thấy vùng dữ liệu</source>
        <translation>The zone was not found</translation>
    </message>
    <message>
        <source>Không tạo được thư mục %@</source>
        <translation>Cannot create the folder %@</translation>
    </message>
    <message>
        <source>Không tải được thông tin chia sẻ của nhóm</source>
        <translation>Couldn&apos;t load the team&apos;s sharing information</translation>
    </message>
    <message>
        <source>Không xoá được %@</source>
        <translation>Could not delete %@</translation>
    </message>
    <message>
        <source>Không xoá được key</source>
        <translation>Could not delete the key</translation>
    </message>
    <message>
        <source>Không đọc được khoá trong kho khoá của máy</source>
        <translation>Could not read the key from this computer&apos;s key store</translation>
    </message>
    <message>
        <source>Không đọc được tệp kho trên máy: %@</source>
        <translation>Could not read the vault file on this computer: %@</translation>
    </message>
    <message>
        <source>Kết nối</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Kết nối %@ · ID %@</source>
        <translation>Connected %@ · ID %@</translation>
    </message>
    <message>
        <source>Kết nối một lần, Claude, Cursor, Codex, Gemini có sẵn tool Rovudova. Agent xin dùng key, bạn chạm %@, kết quả trả về đã che giá trị.</source>
        <translation>Connect once: Claude, Cursor, Codex and Gemini get the Rovudova tool. Agents ask for a key, you approve with your %@, results come back masked.</translation>
    </message>
    <message>
        <source>Link đám mây vừa copy. Vào nhóm để thấy key chung của nhóm.</source>
        <translation>Cloud link just copied. Join to see the team&apos;s shared keys.</translation>
    </message>
    <message>
        <source>Loại: %@</source>
        <translation>Kind: %@</translation>
    </message>
    <message>
        <source>Lưu</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Lưu mật khẩu cho %@?</source>
        <translation>Save the password for %@?</translation>
    </message>
    <message>
        <source>Lưu ngay</source>
        <translation>Save now</translation>
    </message>
    <message>
        <source>Lưu nhanh</source>
        <translation>Quick save</translation>
    </message>
    <message>
        <source>Lưu nhanh từ clipboard  %@</source>
        <translation>Quick save from the clipboard  %@</translation>
    </message>
    <message>
        <source>Lưu thay đổi</source>
        <translation>Save changes</translation>
    </message>
    <message>
        <source>Lưu vào kho</source>
        <translation>Save to vault</translation>
    </message>
    <message>
        <source>Lần sau sẽ hỏi xác thực lại</source>
        <translation>You will be asked to authenticate again next time</translation>
    </message>
    <message>
        <source>Lệnh an toàn cy run (không lộ key)</source>
        <translation>Safe cy run command (key not exposed)</translation>
    </message>
    <message>
        <source>Lệnh export</source>
        <translation>export command</translation>
    </message>
    <message>
        <source>Lịch sử AI agent và bản ghi trình duyệt có thể chiếm vài GB.</source>
        <translation>AI agent histories and browser logs can take several GB.</translation>
    </message>
    <message>
        <source>Lịch sử Claude Code cũ hơn 30 ngày</source>
        <translation>Claude Code history older than 30 days</translation>
    </message>
    <message>
        <source>Lịch sử chat được lưu thành tệp trên máy và thường đồng bộ lên cloud của agent. Dán vào là key đã lộ.</source>
        <translation>Chat histories are saved as files on your computer and are often synced to the agent&apos;s cloud. Once pasted, the key has leaked.</translation>
    </message>
    <message>
        <source>Lịch sử phiên Codex đã xong. Xoá thì không resume lại được phiên đó.</source>
        <translation>History of finished Codex sessions. Once deleted, that session cannot be resumed.</translation>
    </message>
    <message>
        <source>Lịch sử quét</source>
        <translation>Scan history</translation>
    </message>
    <message>
        <source>Lỗi kết nối mạng</source>
        <translation>The network connection failed</translation>
    </message>
    <message>
        <source>Lỗi nội bộ của kho đám mây</source>
        <translation>Internal error in the cloud store</translation>
    </message>
    <message>
        <source>Lỗi đồng bộ</source>
        <translation>Sync error</translation>
    </message>
    <message>
        <source>Lỗi: %@</source>
        <translation>Error: %@</translation>
    </message>
    <message>
        <source>Lộ key? Bé Chốt báo ngay</source>
        <translation>Key leaked? Bé Chốt tells you at once</translation>
    </message>
    <message>
        <source>Lộ trong %@</source>
        <translation>Exposed in %@</translation>
    </message>
    <message>
        <source>Lời mời này dành cho tài khoản khác. Mở link bằng email / số điện thoại được mời.</source>
        <translation>This invitation is for another account. Open the link with the invited email / phone number.</translation>
    </message>
    <message>
        <source>Lời mời vào nhóm %@ trên Rovudova</source>
        <translation>Invitation to the team %@ on Rovudova</translation>
    </message>
    <message>
        <source>Lời mời vào nhóm Rovudova</source>
        <translation>Invitation to a Rovudova team</translation>
    </message>
    <message>
        <source>MCP</source>
        <translation>MCP</translation>
    </message>
    <message>
        <source>Máy chủ từ chối yêu cầu</source>
        <translation>The server rejected the request</translation>
    </message>
    <message>
        <source>Máy này chưa đăng nhập tài khoản đám mây</source>
        <translation>This computer is not signed in to a cloud account</translation>
    </message>
    <message>
        <source>Máy này chờ mã khôi phục từ máy đang đồng bộ tài khoản</source>
        <translation>This computer is waiting for a recovery code from a computer that syncs the account</translation>
    </message>
    <message>
        <source>Mã khôi phục không đúng</source>
        <translation>The recovery code is not correct</translation>
    </message>
    <message>
        <source>Mật khẩu</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Mật khẩu không đúng, hãy thử lại.</source>
        <translation>Wrong password, try again.</translation>
    </message>
    <message>
        <source>Mật khẩu mạnh trong 1 chạm</source>
        <translation>Strong passwords in one tap</translation>
    </message>
    <message>
        <source>Mật khẩu mạnh, chỉ nằm trên máy &amp; đám mây của bạn.</source>
        <translation>Strong password, kept only on this computer &amp; your cloud.</translation>
    </message>
    <message>
        <source>Mật khẩu mới</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>Mọi kho</source>
        <translation>All vaults</translation>
    </message>
    <message>
        <source>Mọi khoá đều ổn</source>
        <translation>All keys are fine</translation>
    </message>
    <message>
        <source>Mỗi dự án một key</source>
        <translation>One key per project</translation>
    </message>
    <message>
        <source>Một số mục không lưu được</source>
        <translation>Some items could not be saved</translation>
    </message>
    <message>
        <source>Một thành viên</source>
        <translation>A member</translation>
    </message>
    <message>
        <source>Mở Rovudova</source>
        <translation>Open Rovudova</translation>
    </message>
    <message>
        <source>Mở kho khoá Rovudova</source>
        <translation>Unlock the Rovudova vault</translation>
    </message>
    <message>
        <source>Mở liên kết này trong Rovudova để vào nhóm %@:</source>
        <translation>Open this link in Rovudova to join the team %@:</translation>
    </message>
    <message>
        <source>Ngay</source>
        <translation>Now</translation>
    </message>
    <message>
        <source>Người được mời</source>
        <translation>Invited person</translation>
    </message>
    <message>
        <source>Nhóm %@</source>
        <translation>Team %@</translation>
    </message>
    <message>
        <source>Nhóm chung</source>
        <translation>Shared team</translation>
    </message>
    <message>
        <source>Nhóm không còn tồn tại hoặc bạn không còn trong nhóm</source>
        <translation>The team no longer exists or you are no longer in it</translation>
    </message>
    <message>
        <source>Nhận diện: %@ · %@</source>
        <translation>Recognised: %@ · %@</translation>
    </message>
    <message>
        <source>Nhắc rotate</source>
        <translation>Rotation reminder</translation>
    </message>
    <message>
        <source>Nhắc rotate định kỳ</source>
        <translation>Rotate on a schedule</translation>
    </message>
    <message>
        <source>Phiên Codex cũ hơn 30 ngày</source>
        <translation>Codex sessions older than 30 days</translation>
    </message>
    <message>
        <source>Phát hiện %@</source>
        <translation>Found %@</translation>
    </message>
    <message>
        <source>Phím tắt lưu nhanh %@</source>
        <translation>Quick save shortcut %@</translation>
    </message>
    <message>
        <source>Private key %@</source>
        <translation>Private key %@</translation>
    </message>
    <message>
        <source>Quay lại</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Quá hạn rotate từ %@</source>
        <translation>Rotation overdue since %@</translation>
    </message>
    <message>
        <source>Quá nhiều yêu cầu, hãy thử lại sau</source>
        <translation>Too many requests; try again later</translation>
    </message>
    <message>
        <source>Quét lại</source>
        <translation>Scan again</translation>
    </message>
    <message>
        <source>Quét lịch sử AI agent</source>
        <translation>Scan AI agent history</translation>
    </message>
    <message>
        <source>Quét lịch sử AI agent &amp; shell ngay trên máy. Key bị lộ → nhắc rotate; key chưa lưu → gợi ý cất vào kho.</source>
        <translation>Scans AI agent &amp; shell histories right on your computer. A leaked key → a reminder to rotate; an unsaved key → an offer to put it in the vault.</translation>
    </message>
    <message>
        <source>Quét toàn bộ</source>
        <translation>Scan everything</translation>
    </message>
    <message>
        <source>Quản lý</source>
        <translation>Manager</translation>
    </message>
    <message>
        <source>Rotate ngay</source>
        <translation>Rotate now</translation>
    </message>
    <message>
        <source>Rovudova sẽ ghi hướng dẫn (chỉ tên biến, không có key) vào CLAUDE.md / AGENTS.md trong thư mục này.</source>
        <translation>Rovudova will write instructions (variable names only, no keys) into CLAUDE.md / AGENTS.md in this folder.</translation>
    </message>
    <message>
        <source>Rovudova: an toàn</source>
        <translation>Rovudova: all safe</translation>
    </message>
    <message>
        <source>Rovudova: có key bị lộ</source>
        <translation>Rovudova: a key is exposed</translation>
    </message>
    <message>
        <source>Rovudova: cần chú ý</source>
        <translation>Rovudova: needs attention</translation>
    </message>
    <message>
        <source>SSH</source>
        <translation>SSH</translation>
    </message>
    <message>
        <source>SSH / chứng chỉ</source>
        <translation>SSH / certificate</translation>
    </message>
    <message>
        <source>Sao chép %@</source>
        <translation>Copy %@</translation>
    </message>
    <message>
        <source>Sáng</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Sạch! Không key nào bị lộ</source>
        <translation>Clean! No key exposed</translation>
    </message>
    <message>
        <source>Sắp hết hạn</source>
        <translation>Expiring soon</translation>
    </message>
    <message>
        <source>Sẵn sàng</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>Sửa key</source>
        <translation>Edit key</translation>
    </message>
    <message>
        <source>TOML không hợp lệ ở dòng %@: %@</source>
        <translation>Invalid TOML at line %@: %@</translation>
    </message>
    <message>
        <source>Thao tác đã bị huỷ</source>
        <translation>The operation was cancelled</translation>
    </message>
    <message>
        <source>Theo máy</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Thoát Rovudova</source>
        <translation>Quit Rovudova</translation>
    </message>
    <message>
        <source>Thu hồi quyền đọc thư mục Home</source>
        <translation>Revoke Home folder access</translation>
    </message>
    <message>
        <source>Thành viên</source>
        <translation>Member</translation>
    </message>
    <message>
        <source>Thành viên · Quản lý</source>
        <translation>Member · Manager</translation>
    </message>
    <message>
        <source>Thêm `.env*` vào `.gitignore`. Cần .env cho máy dev? `cy env NAME &gt; .env.local` rồi xoá khi xong.</source>
        <translation>Add `.env*` to `.gitignore`. Need a .env on a dev machine? `cy env NAME &gt; .env.local`, then delete it when done.</translation>
    </message>
    <message>
        <source>Thêm từng dự án để Cursor và agent đọc CLAUDE.md / AGENTS.md ngay trong thư mục đó.</source>
        <translation>Add projects one by one so that Cursor and agents read CLAUDE.md / AGENTS.md right in their folder.</translation>
    </message>
    <message>
        <source>Tiến trình không rõ</source>
        <translation>Unknown process</translation>
    </message>
    <message>
        <source>Tiếp</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Token</source>
        <translation>Token</translation>
    </message>
    <message>
        <source>Tool MCP</source>
        <translation>MCP tool</translation>
    </message>
    <message>
        <source>Tool: list_keys, run, http, save_key · không tool nào trả giá trị key</source>
        <translation>Tools: list_keys, run, http, save_key · no tool returns a key&apos;s value</translation>
    </message>
    <message>
        <source>Trang quản lý key</source>
        <translation>Key management page</translation>
    </message>
    <message>
        <source>Transcript các phiên đã xong. Xoá thì không `claude --resume` lại được phiên đó. Thường chứa key từng dán vào chat.</source>
        <translation>Transcripts of finished sessions. Once deleted, `claude --resume` cannot bring that session back. They often hold keys once pasted into the chat.</translation>
    </message>
    <message>
        <source>Trình duyệt</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>Tìm thấy key chưa lưu</source>
        <translation>Unsaved keys found</translation>
    </message>
    <message>
        <source>Tìm thấy trong %@: %@. Key này đã lộ — nên rotate sau khi lưu.</source>
        <translation>Found in %@: %@. This key was exposed — rotate it after saving.</translation>
    </message>
    <message>
        <source>Tạo %@</source>
        <translation>Created %@</translation>
    </message>
    <message>
        <source>Tạo key mới ở trang nhà cung cấp, dán vào Rovudova, rồi **thu hồi key cũ** — chỉ đổi trong app thì key cũ vẫn dùng được.</source>
        <translation>Create a new key on the provider&apos;s page, paste it into Rovudova, then **revoke the old key** — changing it only in the app leaves the old key working.</translation>
    </message>
    <message>
        <source>Tạo mật khẩu mạnh</source>
        <translation>Generate a strong password</translation>
    </message>
    <message>
        <source>Tạo nhóm, mời bằng link. Thành viên chỉ xem &amp; dùng; Quản lý mới thêm, sửa, rotate.</source>
        <translation>Create a team, invite with a link. Members view &amp; use; only Managers add, edit, rotate.</translation>
    </message>
    <message>
        <source>Tạo token chỉ với quyền cần dùng (read-only nếu được) và đặt ngày hết hạn. Lộ thì thiệt hại nhỏ.</source>
        <translation>Create tokens with only the access they need (read-only if possible) and an expiry date. A leak then does little harm.</translation>
    </message>
    <message>
        <source>Tạo, lưu và điền mật khẩu trên web với tiện ích trình duyệt.</source>
        <translation>Create, save and fill web passwords with the browser extension.</translation>
    </message>
    <message>
        <source>Tất cả</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Tệp %@</source>
        <translation>File %@</translation>
    </message>
    <message>
        <source>Tệp %@ đang nằm trong Downloads — sau khi lưu, Rovudova sẽ hỏi xoá tệp.</source>
        <translation>The file %@ is in Downloads — after saving, Rovudova will offer to delete it.</translation>
    </message>
    <message>
        <source>Tệp còn chứa key bị lộ</source>
        <translation>Files that still hold leaked keys</translation>
    </message>
    <message>
        <source>Tệp key vừa tải về: %@</source>
        <translation>Key file just downloaded: %@</translation>
    </message>
    <message>
        <source>Tệp vào Thùng rác, khôi phục được. Key giờ nằm an toàn trong kho.</source>
        <translation>The file goes to the Trash and can be restored. The key is now safe in the vault.</translation>
    </message>
    <message>
        <source>Tối</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Từ chối</source>
        <translation>Deny</translation>
    </message>
    <message>
        <source>Từ kết quả quét</source>
        <translation>From the scan results</translation>
    </message>
    <message>
        <source>Từ tệp tải về %@</source>
        <translation>From the downloaded file %@</translation>
    </message>
    <message>
        <source>Tự do</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Tự quét mỗi 2 phút · lần cuối %@</source>
        <translation>Scans every 2 minutes · last %@</translation>
    </message>
    <message>
        <source>Tự xoá clipboard</source>
        <translation>Clipboard clears itself</translation>
    </message>
    <message>
        <source>Vào nhóm</source>
        <translation>Join team</translation>
    </message>
    <message>
        <source>Vùng dữ liệu đã bị người dùng xoá</source>
        <translation>The zone was deleted by its user</translation>
    </message>
    <message>
        <source>Vừa copy %@</source>
        <translation>Just copied %@</translation>
    </message>
    <message>
        <source>Vừa copy %@ — lưu lại nhé?</source>
        <translation>You just copied %@ — save it?</translation>
    </message>
    <message>
        <source>Xem</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Xoá</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Xoá dấu vết key khỏi lịch sử agent. Vẫn phải rotate key — xoá tệp không thu hồi được key đã lộ.</source>
        <translation>Removes traces of keys from agent histories. You still have to rotate the keys — deleting files does not take back a leaked key.</translation>
    </message>
    <message>
        <source>Xuất hiện trong %@</source>
        <translation>Seen in %@</translation>
    </message>
    <message>
        <source>Xác nhận để tạo mã khôi phục cho máy khác</source>
        <translation>Confirm to make a recovery code for another computer</translation>
    </message>
    <message>
        <source>Yêu cầu không hợp lệ</source>
        <translation>The request is not valid</translation>
    </message>
    <message>
        <source>Yêu thích</source>
        <translation>Favourites</translation>
    </message>
    <message>
        <source>`.env` không bao giờ lên git</source>
        <translation>`.env` never goes into git</translation>
    </message>
    <message>
        <source>`export KEY=…` gõ trong terminal nằm lại trong `~/.zsh_history`. Thêm dấu cách ở đầu lệnh hoặc dùng `cy run`.</source>
        <translation>`export KEY=…` typed in a terminal stays in `~/.zsh_history`. Start the command with a space or use `cy run`.</translation>
    </message>
    <message>
        <source>agent dùng %@</source>
        <translation>used by an agent %@</translation>
    </message>
    <message>
        <source>biến</source>
        <translation>the variable</translation>
    </message>
    <message>
        <source>chép %@</source>
        <translation>copied %@</translation>
    </message>
    <message>
        <source>cy run</source>
        <translation>cy run</translation>
    </message>
    <message>
        <source>cả nhóm sẽ thấy</source>
        <translation>the whole team will see it</translation>
    </message>
    <message>
        <source>cất vào kho rồi xoá tệp cho an toàn</source>
        <translation>store it in the vault, then delete the file to be safe</translation>
    </message>
    <message>
        <source>gỡ khỏi nhóm</source>
        <translation>taken out of the team</translation>
    </message>
    <message>
        <source>kho cá nhân</source>
        <translation>your personal vault</translation>
    </message>
    <message>
        <source>mật khẩu</source>
        <translation>password</translation>
    </message>
    <message>
        <source>mật khẩu máy tính</source>
        <translation>computer password</translation>
    </message>
    <message>
        <source>qua MCP (chạy lệnh)</source>
        <translation>via MCP (to run a command)</translation>
    </message>
    <message>
        <source>Đang canh — mọi thứ ổn</source>
        <translation>Watching — all is well</translation>
    </message>
    <message>
        <source>Đang chạy</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>Đang khoá</source>
        <translation>Locked</translation>
    </message>
    <message>
        <source>Đang liệt kê tệp…</source>
        <translation>Listing files…</translation>
    </message>
    <message>
        <source>Đang quét %@…</source>
        <translation>Scanning %@…</translation>
    </message>
    <message>
        <source>Đang quét…</source>
        <translation>Scanning…</translation>
    </message>
    <message>
        <source>Đang tắt</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Đang tắt — chỉ lưu trên máy này</source>
        <translation>Off — stored on this computer only</translation>
    </message>
    <message>
        <source>Đang đồng bộ…</source>
        <translation>Syncing…</translation>
    </message>
    <message>
        <source>Điền mật khẩu %@ vào %@</source>
        <translation>Fill the password %@ into %@</translation>
    </message>
    <message>
        <source>Đoán là %@ vì copy từ %@</source>
        <translation>Guessed %@ because it was copied from %@</translation>
    </message>
    <message>
        <source>Đám mây của Rovudova đang được thiết lập — key vẫn an toàn trên máy này và sẽ tự đồng bộ khi sẵn sàng</source>
        <translation>Rovudova&apos;s cloud is being set up — your keys are safe on this computer and will sync by themselves when it is ready</translation>
    </message>
    <message>
        <source>Đám mây của Rovudova đang được thiết lập. Thử lại sau ít phút.</source>
        <translation>Rovudova&apos;s cloud is being set up. Try again in a few minutes.</translation>
    </message>
    <message>
        <source>Đám mây của chủ nhóm đã hết dung lượng</source>
        <translation>The team owner&apos;s cloud storage is full</translation>
    </message>
    <message>
        <source>Đám mây riêng tư</source>
        <translation>Private cloud</translation>
    </message>
    <message>
        <source>Đây là nhóm của chính bạn</source>
        <translation>This is your own team</translation>
    </message>
    <message>
        <source>Đã bật — chưa thấy app AI nào trên máy</source>
        <translation>On — no AI app found on this computer yet</translation>
    </message>
    <message>
        <source>Đã bật, nhưng chưa thấy app AI nào trên máy</source>
        <translation>On, but no AI app was found on this computer</translation>
    </message>
    <message>
        <source>Đã bỏ dấu nháy bao quanh</source>
        <translation>Removed the surrounding quotes</translation>
    </message>
    <message>
        <source>Đã bỏ khoảng trắng / xuống dòng thừa</source>
        <translation>Removed extra spaces / line breaks</translation>
    </message>
    <message>
        <source>Đã bỏ qua</source>
        <translation>Dismissed</translation>
    </message>
    <message>
        <source>Đã chuyển %@ vào %@</source>
        <translation>Moved %@ to %@</translation>
    </message>
    <message>
        <source>Đã chuyển %@ vào Thùng rác</source>
        <translation>Moved %@ to the Trash</translation>
    </message>
    <message>
        <source>Đã chép %@ · tự xoá sau %llds</source>
        <translation>Copied %@ · clears in %llds</translation>
    </message>
    <message>
        <source>Đã chép %@ — dán vào thanh địa chỉ</source>
        <translation>Copied %@ — paste it into the address bar</translation>
    </message>
    <message>
        <source>Đã chép lệnh — dán cho agent thoải mái</source>
        <translation>Command copied — paste it to your agent freely</translation>
    </message>
    <message>
        <source>Đã cài cy vào %@ — thêm thư mục này vào PATH</source>
        <translation>cy installed in %@ — add this folder to your PATH</translation>
    </message>
    <message>
        <source>Đã cài cy — nhớ thêm ~/.local/bin vào PATH nếu chưa có</source>
        <translation>cy installed — remember to add ~/.local/bin to your PATH if it is not there yet</translation>
    </message>
    <message>
        <source>Đã cấp</source>
        <translation>Granted</translation>
    </message>
    <message>
        <source>Đã cấp · key này đang bị lộ</source>
        <translation>Granted · this key is exposed</translation>
    </message>
    <message>
        <source>Đã cất %@ vào kho</source>
        <translation>Saved %@ to the vault</translation>
    </message>
    <message>
        <source>Đã cất key. Xoá %@ khỏi Downloads?</source>
        <translation>Key stored. Delete %@ from Downloads?</translation>
    </message>
    <message>
        <source>Đã cập nhật %@</source>
        <translation>Updated %@</translation>
    </message>
    <message>
        <source>Đã cập nhật mật khẩu %@</source>
        <translation>Password for %@ updated</translation>
    </message>
    <message>
        <source>Đã ghi %@ vào %@</source>
        <translation>Wrote %@ to %@</translation>
    </message>
    <message>
        <source>Đã ghi lại cho %@</source>
        <translation>Written again for %@</translation>
    </message>
    <message>
        <source>Đã gỡ hướng dẫn Rovudova khỏi các agent</source>
        <translation>Removed Rovudova&apos;s instructions from the agents</translation>
    </message>
    <message>
        <source>Đã hết dung lượng đám mây</source>
        <translation>Cloud storage is full</translation>
    </message>
    <message>
        <source>Đã hết hạn</source>
        <translation>Expired</translation>
    </message>
    <message>
        <source>Đã kết nối</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Đã kết nối %@</source>
        <translation>Connected %@</translation>
    </message>
    <message>
        <source>Đã kết nối %lld app</source>
        <translation>Apps connected: %lld</translation>
    </message>
    <message>
        <source>Đã lưu mật khẩu %@</source>
        <translation>Password for %@ saved</translation>
    </message>
    <message>
        <source>Đã lưu mật khẩu mới cho %@</source>
        <translation>New password saved for %@</translation>
    </message>
    <message>
        <source>Đã lưu thay đổi</source>
        <translation>Changes saved</translation>
    </message>
    <message>
        <source>Đã ngắt, nhưng không vào được thư mục Home — hướng dẫn cũ vẫn còn trong tệp của agent</source>
        <translation>Disconnected, but the Home folder could not be reached — the old instructions are still in the agents&apos; files</translation>
    </message>
    <message>
        <source>Đã nối key bị ngắt dòng</source>
        <translation>Joined a key broken over lines</translation>
    </message>
    <message>
        <source>Đã rotate %@</source>
        <translation>Rotated %@</translation>
    </message>
    <message>
        <source>Đã rotate — key cũ không còn dùng được</source>
        <translation>Rotated — the old key no longer works</translation>
    </message>
    <message>
        <source>Đã tách giá trị của %@</source>
        <translation>Extracted the value of %@</translation>
    </message>
    <message>
        <source>Đã tách giá trị từ đoạn cấu hình</source>
        <translation>Extracted the value from the configuration snippet</translation>
    </message>
    <message>
        <source>Đã tách key ra khỏi đoạn văn bản</source>
        <translation>Extracted the key from the text</translation>
    </message>
    <message>
        <source>Đã tách mật khẩu từ lệnh / URL</source>
        <translation>Extracted the password from the command / URL</translation>
    </message>
    <message>
        <source>Đã tách token từ header của lệnh</source>
        <translation>Extracted the token from the command&apos;s header</translation>
    </message>
    <message>
        <source>Đã tách tên biến %@</source>
        <translation>Split off the variable name %@</translation>
    </message>
    <message>
        <source>Đã tạo &amp; chép mật khẩu · tự xoá sau %llds</source>
        <translation>Password created &amp; copied · clears in %llds</translation>
    </message>
    <message>
        <source>Đã vào nhóm %@</source>
        <translation>Joined the team %@</translation>
    </message>
    <message>
        <source>Đã xảy ra lỗi không rõ nguyên nhân</source>
        <translation>An unknown error occurred</translation>
    </message>
    <message>
        <source>Đã đẩy lại toàn bộ key lên đám mây</source>
        <translation>Every key was sent to the cloud again</translation>
    </message>
    <message>
        <source>Đã đồng bộ %@</source>
        <translation>Synced %@</translation>
    </message>
    <message>
        <source>Đặt nhắc 90 ngày cho key production và thanh toán. Key từng lộ mà không ai biết cũng hết tác dụng.</source>
        <translation>Set a 90-day reminder for production and payment keys. A key that leaked without anyone noticing stops working too.</translation>
    </message>
    <message>
        <source>Đến hạn rotate</source>
        <translation>Rotation due</translation>
    </message>
    <message>
        <source>Đề nghị lưu key</source>
        <translation>Offered a key to save</translation>
    </message>
    <message>
        <source>Để agent dùng key mà không thấy key</source>
        <translation>Let agents use keys without seeing them</translation>
    </message>
    <message>
        <source>Để sau</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Đồng bộ đám mây</source>
        <translation>Cloud sync</translation>
    </message>
    <message>
        <source>Đổi giá trị sẽ tính là rotate.</source>
        <translation>Changing the value counts as a rotation.</translation>
    </message>
    <message>
        <source>Đổi key lần cuối</source>
        <translation>Last changed</translation>
    </message>
    <message>
        <source>Đừng dán key vào chat với AI</source>
        <translation>Don&apos;t paste keys into an AI chat</translation>
    </message>
    <message>
        <source>để gọi %@</source>
        <translation>to call %@</translation>
    </message>
    <message>
        <source>Ảnh chụp &amp; video khi agent tự điều khiển trình duyệt. Chỉ để xem lại, xoá không ảnh hưởng gì.</source>
        <translation>Screenshots &amp; videos from when the agent drove the browser. Only for looking back; deleting them changes nothing.</translation>
    </message>
    <message>
        <source>Ổ đĩa</source>
        <translation>Disk</translation>
    </message>
    <message>
        <source>Ổ đĩa sắp đầy</source>
        <translation>Disk almost full</translation>
    </message>
    <message>
        <source>Ổ đĩa sắp đầy — còn %@</source>
        <translation>Disk almost full — %@ left</translation>
    </message>
    <message>
        <source>⚠︎ %lld key bị lộ — cần rotate</source>
        <translation>⚠︎ Exposed keys: %lld — rotate now</translation>
    </message>
    <message>
        <source>💡 %lld key chưa lưu</source>
        <translation>💡 Unsaved keys: %lld</translation>
    </message>
    <message>
        <source>💾 Ổ đĩa sắp đầy — còn %@</source>
        <translation>💾 Disk almost full — %@ left</translation>
    </message>
    <message>
        <source>Kho khoá</source>
        <comment>sidebar tab</comment>
        <translation>Vault</translation>
    </message>
    <message>
        <source>Nhóm</source>
        <comment>sidebar tab</comment>
        <translation>Teams</translation>
    </message>
    <message>
        <source>An toàn</source>
        <comment>sidebar tab</comment>
        <translation>Safety</translation>
    </message>
    <message>
        <source>Agent</source>
        <comment>sidebar tab</comment>
        <translation>Agent</translation>
    </message>
    <message>
        <source>Cài đặt</source>
        <comment>sidebar tab</comment>
        <translation>Settings</translation>
    </message>
    <message>
        <source>%@ đã thấy · %lld/%lld key đã rotate</source>
        <translation>%@ saw them · %lld/%lld keys rotated</translation>
    </message>
    <message>
        <source>%@ không còn nhận key mới. Nhưng key cũ họ đã biết vẫn dùng được cho tới khi bạn đổi ở trang nhà cung cấp.</source>
        <translation>%@ no longer receives new keys. But the old keys they know keep working until you change them on the provider&apos;s page.</translation>
    </message>
    <message>
        <source>Xong</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Chờ chấp nhận</source>
        <translation>Awaiting acceptance</translation>
    </message>
    <message>
        <source>%@ (bạn)</source>
        <translation>%@ (you)</translation>
    </message>
    <message>
        <source>Chưa có key. Khi lưu key, chọn “Lưu vào” nhóm này — hoặc mở một key cá nhân → ••• → Chuyển vào nhóm.</source>
        <translation>No keys yet. When you save a key, choose “Save to” this team — or open a personal key → ••• → Move to team.</translation>
    </message>
    <message>
        <source>Chưa có key. Chủ nhóm hoặc Quản lý sẽ thêm key cho bạn.</source>
        <translation>No keys yet. The owner or a manager will add keys for you.</translation>
    </message>
    <message>
        <source>Xoá %@ khỏi nhóm?</source>
        <translation>Remove %@ from the team?</translation>
    </message>
    <message>
        <source>Xoá nhóm %@?</source>
        <translation>Delete the team %@?</translation>
    </message>
    <message>
        <source>Rời nhóm %@?</source>
        <translation>Leave the team %@?</translation>
    </message>
    <message>
        <source>Mọi thành viên mất quyền truy cập ngay và %lld key của nhóm bị xoá khỏi đám mây. Nên chuyển key cần giữ về kho cá nhân trước.</source>
        <translation>Every member loses access at once and the team&apos;s %lld keys are deleted from the cloud. Move the keys you want to keep to your personal vault first.</translation>
    </message>
    <message>
        <source>Key của nhóm sẽ bị xoá khỏi máy này. Bạn cần được mời lại để vào nhóm.</source>
        <translation>The team&apos;s keys will be removed from this computer. You will need a new invitation to rejoin.</translation>
    </message>
    <message>
        <source>Xoá nhóm</source>
        <translation>Delete team</translation>
    </message>
    <message>
        <source>Rời nhóm</source>
        <translation>Leave team</translation>
    </message>
    <message>
        <source>Đổi tên nhóm</source>
        <translation>Rename team</translation>
    </message>
    <message>
        <source>Thêm bằng email, tự gửi link</source>
        <translation>Add by e-mail, send the link yourself</translation>
    </message>
    <message>
        <source>Đã xoá nhóm %@</source>
        <translation>Deleted the team %@</translation>
    </message>
    <message>
        <source>Đã rời nhóm %@</source>
        <translation>Left the team %@</translation>
    </message>
    <message>
        <source>Đổi thành Thành viên</source>
        <translation>Make Member</translation>
    </message>
    <message>
        <source>chỉ xem &amp; dùng</source>
        <translation>view &amp; use only</translation>
    </message>
    <message>
        <source>Đổi thành Quản lý</source>
        <translation>Make Manager</translation>
    </message>
    <message>
        <source>thêm, sửa, rotate key</source>
        <translation>add, edit, rotate keys</translation>
    </message>
    <message>
        <source>Chép lại link mời</source>
        <translation>Copy invitation link again</translation>
    </message>
    <message>
        <source>Xoá khỏi nhóm</source>
        <translation>Remove from team</translation>
    </message>
    <message>
        <source>Đã chép link lời mời</source>
        <translation>Invitation link copied</translation>
    </message>
    <message>
        <source>Đã xoá %@ khỏi nhóm</source>
        <translation>Removed %@ from the team</translation>
    </message>
    <message>
        <source>Mình mời bạn vào nhóm «%@» trên Rovudova. Copy link này rồi mở Rovudova trên máy tính (app sẽ hỏi Vào nhóm):
%@</source>
        <translation>I&apos;m inviting you to the team «%@» on Rovudova. Copy this link, then open Rovudova on your computer (the app will ask you to Join team):
%@</translation>
    </message>
    <message>
        <source>Mình mời bạn vào nhóm «%@» trên Rovudova. Copy link này rồi mở Rovudova trên máy tính (app sẽ hỏi Vào nhóm):
%@

Chưa có Rovudova? %@</source>
        <translation>I&apos;m inviting you to the team «%@» on Rovudova. Copy this link, then open Rovudova on your computer (the app will ask you to Join team):
%@

Don&apos;t have Rovudova yet? %@</translation>
    </message>
    <message>
        <source>Mời vào nhóm %@ trên Rovudova</source>
        <translation>Invitation to the team %@ on Rovudova</translation>
    </message>
    <message>
        <source>Không mở được app gửi — đã chép nội dung mời, dán vào kênh bạn muốn</source>
        <translation>Couldn&apos;t open a sending app — the invitation was copied, paste it wherever you like</translation>
    </message>
    <message>
        <source>Sai tên đăng nhập hoặc mật khẩu</source>
        <translation>Wrong login or password</translation>
    </message>
    <message>
        <source>Không kết nối an toàn được tới máy chủ: chứng chỉ không khớp</source>
        <translation>Cannot connect securely to the server: the certificate does not match</translation>
    </message>
    <message>
        <source>Không kết nối được máy chủ</source>
        <translation>Cannot connect to the server</translation>
    </message>
    <message>
        <source>Máy chủ đám mây không phục vụ được lúc này</source>
        <translation>The cloud server cannot serve requests right now</translation>
    </message>
    <message>
        <source>1 ngày</source>
        <translation>1 day</translation>
    </message>
    <message>
        <source>7 ngày</source>
        <translation>7 days</translation>
    </message>
    <message>
        <source>30 ngày</source>
        <translation>30 days</translation>
    </message>
    <message>
        <source>không hạn</source>
        <translation>never</translation>
    </message>
    <message>
        <source>Quản lý: thêm, sửa, rotate key của nhóm</source>
        <translation>Manager: adds, edits and rotates the team&apos;s keys</translation>
    </message>
    <message>
        <source>Thành viên: chỉ xem &amp; dùng key của nhóm</source>
        <translation>Member: only sees &amp; uses the team&apos;s keys</translation>
    </message>
    <message>
        <source>Đã thêm %@ · Quản lý</source>
        <translation>Added %@ · Manager</translation>
    </message>
    <message>
        <source>Đã thêm %@ · Thành viên</source>
        <translation>Added %@ · Member</translation>
    </message>
    <message>
        <source>Đám mây không tự gửi thư. Bạn gửi link cho %@ bằng Mail / tin nhắn, chỉ tài khoản đó mở được.</source>
        <translation>The cloud sends no e-mail itself. Send the link to %@ by Mail / message; only that account can open it.</translation>
    </message>
    <message>
        <source>&lt; 1 giây</source>
        <translation>&lt; 1 s</translation>
    </message>
    <message>
        <source>%lld phút %lld giây</source>
        <translation>%lld min %lld s</translation>
    </message>
    <message>
        <source>%lld bị lộ</source>
        <translation>%lld exposed</translation>
    </message>
    <message>
        <source>%lld chưa lưu</source>
        <translation>%lld unsaved</translation>
    </message>
    <message>
        <source>Đã dừng</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>Sạch</source>
        <translation>Clean</translation>
    </message>
    <message>
        <source>%lld phát hiện</source>
        <translation>%lld found</translation>
    </message>
    <message>
        <source>Tệp tải về · %@</source>
        <translation>Downloaded file · %@</translation>
    </message>
    <message>
        <source>Vừa copy vào clipboard</source>
        <translation>Just copied to the clipboard</translation>
    </message>
    <message>
        <source>Thủ công</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Tự động</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Lần quét %@</source>
        <translation>Scan of %@</translation>
    </message>
    <message>
        <source>Phát hiện (%lld)</source>
        <translation>Found (%lld)</translation>
    </message>
    <message>
        <source>Key trong kho bị lộ · %@</source>
        <translation>Stored key exposed · %@</translation>
    </message>
    <message>
        <source>Key chưa lưu · %@</source>
        <translation>Unsaved key · %@</translation>
    </message>
    <message>
        <source>Không có vấn đề nào</source>
        <translation>No problems</translation>
    </message>
    <message>
        <source>Không tìm thấy key nào trong lịch sử %@.</source>
        <translation>No keys found in the %@ history.</translation>
    </message>
    <message>
        <source>Key chưa lưu (%lld)</source>
        <translation>Unsaved keys (%lld)</translation>
    </message>
    <message>
        <source>Key quá lớn để đồng bộ (tối đa 64 KiB)</source>
        <translation>The key is too large to sync (at most 64 KiB)</translation>
    </message>
    <message>
        <source>Lưu nhanh mới sẽ mở khi bạn lưu hoặc đóng bản đang nhập</source>
        <translation>The new quick save opens once you save or close the one you are typing</translation>
    </message>
    <message>
        <source>Lệnh</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>Thư mục</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Yêu cầu</source>
        <translation>Request</translation>
    </message>
    <message>
        <source>để chạy một lệnh qua cy run</source>
        <translation>to run a command through cy run</translation>
    </message>
    <message>
        <source>qua cy env</source>
        <translation>through cy env</translation>
    </message>
    <message>
        <source>Giá trị sẽ được in ra đầu ra chuẩn (stdout) của cy env: chương trình hay tệp nào nhận đầu ra đó sẽ thấy chúng.</source>
        <translation>The values will be printed to the standard output (stdout) of cy env: whatever program or file receives that output will see them.</translation>
    </message>
    <message>
        <source>qua lệnh cy</source>
        <translation>through the cy command</translation>
    </message>
    <message>
        <source>Giá trị được trao thẳng cho %@.</source>
        <translation>The values are handed directly to %@.</translation>
    </message>
    <message>
        <source>Tài khoản “%@” chưa có mật khẩu dùng được, nên Rovudova không xác nhận được bạn. Đặt mật khẩu bằng lệnh passwd trong terminal (nếu không được: sudo passwd %@), rồi thử lại.</source>
        <translation>The account “%@” has no usable password, so Rovudova cannot confirm it is you. Set one with the command passwd in a terminal (if that is refused: sudo passwd %@), then try again.</translation>
    </message>
    <message>
        <source>%@ (giá trị cũ)</source>
        <translation>%@ (old value)</translation>
    </message>
    <message>
        <source>Chỉ trình duyệt của bạn trên máy này</source>
        <translation>Only your browsers on this computer</translation>
    </message>
    <message>
        <source>Trình duyệt không gọi được Rovudova: %@</source>
        <translation>Browsers cannot reach Rovudova: %@</translation>
    </message>
    <message>
        <source>Giữ lại %@</source>
        <translation>Kept %@</translation>
    </message>
    <message>
        <source>Đã chép giá trị cũ · tự xoá sau %llds</source>
        <translation>Copied the earlier value · clears in %llds</translation>
    </message>
    <message>
        <source>Không khôi phục được giá trị cũ</source>
        <translation>Could not restore the earlier value</translation>
    </message>
    <message>
        <source>Đã khôi phục giá trị cũ — giá trị vừa thay được giữ lại</source>
        <translation>Earlier value restored — the value it replaced is kept</translation>
    </message>
    <message>
        <source>Không cài được cy vào %@: %@</source>
        <translation>Could not install cy in %@: %@</translation>
    </message>
    <message>
        <source>không tạo được thư mục</source>
        <translation>the folder could not be created</translation>
    </message>
    <message>
        <source>Đã cài cy vào %@ — mở terminal gõ cy ls để thử</source>
        <translation>cy installed in %@ — open a terminal and type cy ls to try it</translation>
    </message>
    <message numerus="yes">
        <source>Lệnh dài, đã cắt bớt %n ký tự ở đây; lệnh chạy là lệnh đầy đủ.</source>
        <translation>
            <numerusform>A long command: %n character is cut here; the whole command is what runs.</numerusform>
            <numerusform>A long command: %n characters are cut here; the whole command is what runs.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n khoá</source>
        <translation>
            <numerusform>%n key</numerusform>
            <numerusform>%n keys</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n key/token nằm trong lịch sử AI agent. Lưu vào Rovudova và rotate để an toàn.</source>
        <translation>
            <numerusform>%n key or token is in an AI agent history. Save it in Rovudova and rotate it to stay safe.</numerusform>
            <numerusform>%n keys/tokens are in an AI agent history. Save them in Rovudova and rotate them to stay safe.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n dự án · tự cập nhật khi kho đổi</source>
        <translation>
            <numerusform>%n project · updated when the vault changes</numerusform>
            <numerusform>%n projects · updated when the vault changes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n phiên đang mở · tool: list_keys, run, http, save_key</source>
        <translation>
            <numerusform>%n session open · tools: list_keys, run, http, save_key</numerusform>
            <numerusform>%n sessions open · tools: list_keys, run, http, save_key</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Cùng tiến trình, cùng key: không hỏi lại trong %n phút</source>
        <translation>
            <numerusform>Same process, same key: not asked again for %n minute</numerusform>
            <numerusform>Same process, same key: not asked again for %n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n key chờ khoá đồng bộ của tài khoản</source>
        <translation>
            <numerusform>%n key waiting for the account&apos;s sync key</numerusform>
            <numerusform>%n keys waiting for the account&apos;s sync key</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Chờ chấp nhận · còn %n ngày</source>
        <translation>
            <numerusform>Awaiting acceptance · %n day left</numerusform>
            <numerusform>Awaiting acceptance · %n days left</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%@ · %n key</source>
        <translation>
            <numerusform>%@ · %n key</numerusform>
            <numerusform>%@ · %n keys</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Chuyển %n tệp (%@) vào Thùng rác?</source>
        <translation>
            <numerusform>Move %n file (%@) to the Trash?</numerusform>
            <numerusform>Move %n files (%@) to the Trash?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tệp · %@</source>
        <translation>
            <numerusform>%n file · %@</numerusform>
            <numerusform>%n files · %@</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>+ %n tệp nhỏ hơn</source>
        <translation>
            <numerusform>+ %n smaller file</numerusform>
            <numerusform>+ %n smaller files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> · %n tệp mới</source>
        <translation>
            <numerusform> · %n new file</numerusform>
            <numerusform> · %n new files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Tìm thấy %n vấn đề</source>
        <translation>
            <numerusform>Found %n issue</numerusform>
            <numerusform>Found %n issues</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n key đang bị lộ</source>
        <translation>
            <numerusform>%n key exposed</numerusform>
            <numerusform>%n keys exposed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>+%n nguồn chưa cài</source>
        <translation>
            <numerusform>+%n source not installed</numerusform>
            <numerusform>+%n sources not installed</numerusform>
        </translation>
    </message>
    <message>
        <source>Đã hết hạn %@</source>
        <translation>Expired %@</translation>
    </message>
    <message numerus="yes">
        <source>%n khoá · %lld an toàn</source>
        <translation>
            <numerusform>%n key · %lld safe</numerusform>
            <numerusform>%n keys · %lld safe</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Sạch · %n tệp</source>
        <translation>
            <numerusform>Clean · %n file</numerusform>
            <numerusform>Clean · %n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tệp · %@ · %@</source>
        <translation>
            <numerusform>%n file · %@ · %@</numerusform>
            <numerusform>%n files · %@ · %@</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n lần quét</source>
        <translation>
            <numerusform>%n scan</numerusform>
            <numerusform>%n scans</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n key bị lộ</source>
        <comment>findings</comment>
        <translation>
            <numerusform>%n key exposed</numerusform>
            <numerusform>%n keys exposed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n key chưa lưu</source>
        <comment>findings</comment>
        <translation>
            <numerusform>%n key unsaved</numerusform>
            <numerusform>%n keys unsaved</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>+%n chỗ khác</source>
        <translation>
            <numerusform>+%n more place</numerusform>
            <numerusform>+%n more places</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Đã chép · tự xoá sau %n giây</source>
        <translation>
            <numerusform>Copied · clears in %n second</numerusform>
            <numerusform>Copied · clears in %n seconds</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Đã %n ngày chưa đổi key này. Đến lúc rotate rồi.</source>
        <translation>
            <numerusform>This key has not changed for %n day. Time to rotate it.</numerusform>
            <numerusform>This key has not changed for %n days. Time to rotate it.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Mỗi %n ngày</source>
        <translation>
            <numerusform>Every day</numerusform>
            <numerusform>Every %n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>cy run %@ -- … xuất cả %n biến.</source>
        <translation>
            <numerusform>cy run %@ -- … exports its %n variable.</numerusform>
            <numerusform>cy run %@ -- … exports all %n variables.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Đã gộp %n giá trị thành một key</source>
        <translation>
            <numerusform>Merged %n value into one key</numerusform>
            <numerusform>Merged %n values into one key</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ngày</source>
        <translation>
            <numerusform>%n day</numerusform>
            <numerusform>%n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>+%n key khác</source>
        <translation>
            <numerusform>+%n more key</numerusform>
            <numerusform>+%n more keys</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n key bị lộ — cần rotate</source>
        <translation>
            <numerusform>%n key exposed — rotate it</numerusform>
            <numerusform>%n keys exposed — rotate them</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n thay đổi: %@</source>
        <translation>
            <numerusform>%n change: %@</numerusform>
            <numerusform>%n changes: %@</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n key vừa được đổi trên máy khác: bản sửa của bạn được giữ lại làm giá trị trước</source>
        <translation>
            <numerusform>%n key was changed on another computer: your edit was kept as its previous value</numerusform>
            <numerusform>%n keys were changed on another computer: your edits were kept as their previous values</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Đã gỡ %n lời mời quá hạn của nhóm %@</source>
        <translation>
            <numerusform>Removed %n expired invitation from team %@</numerusform>
            <numerusform>Removed %n expired invitations from team %@</numerusform>
        </translation>
    </message>
    <message>
        <source>(chưa có)</source>
        <translation>(none yet)</translation>
    </message>
</context>
<context>
    <name>SafetyDuplicatesSection</name>
    <message>
        <source>Dùng chung một giá trị</source>
        <translation>Sharing one value</translation>
    </message>
</context>
<context>
    <name>SafetyKeyRow</name>
    <message>
        <source>Rotate</source>
        <translation>Rotate</translation>
    </message>
</context>
<context>
    <name>SafetyView</name>
    <message>
        <source>An toàn</source>
        <translation>Safety</translation>
    </message>
    <message>
        <source>Bị lộ · rotate ngay</source>
        <translation>Exposed · rotate now</translation>
    </message>
    <message>
        <source>Canh lịch sử AI agent</source>
        <translation>Watching AI agent histories</translation>
    </message>
    <message>
        <source>Cần rotate</source>
        <translation>To rotate</translation>
    </message>
    <message>
        <source>Không key nào cần xử lý. Bé Chốt vẫn canh lịch sử agent giúp bạn.</source>
        <translation>No key needs attention. Bé Chốt keeps watching the agent histories for you.</translation>
    </message>
</context>
<context>
    <name>ScanHistorySheet</name>
    <message>
        <source>Lịch sử quét</source>
        <translation>Scan history</translation>
    </message>
    <message>
        <source>Thêm</source>
        <translation>More</translation>
    </message>
    <message>
        <source>Xoá lịch sử quét</source>
        <translation>Clear scan history</translation>
    </message>
    <message>
        <source>Chưa có lần quét nào.</source>
        <translation>No scans yet.</translation>
    </message>
</context>
<context>
    <name>ScanRecordDetail</name>
    <message>
        <source>Không tìm thấy key nào trong lần quét này</source>
        <translation>No keys found in this scan</translation>
    </message>
    <message>
        <source>Nguồn</source>
        <translation>Sources</translation>
    </message>
    <message>
        <source>Hiện tệp trong trình quản lý tệp</source>
        <translation>Show the file in the file manager</translation>
    </message>
</context>
<context>
    <name>SecretActionRow</name>
    <message>
        <source>Cho AI agent</source>
        <translation>For AI agents</translation>
    </message>
    <message>
        <source>Chép kèm giá trị, chuyển kho, xoá</source>
        <translation>Copy with the value, move, delete</translation>
    </message>
    <message>
        <source>Chỉ xem &amp; dùng</source>
        <translation>View &amp; use only</translation>
    </message>
    <message>
        <source>Quản lý nhóm sửa &amp; rotate</source>
        <translation>Team admins edit &amp; rotate</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>Rotate: nhập key mới, key cũ được ghi lại để đối chiếu lộ</source>
        <translation>Rotate: enter the new key; the old one is kept to match leaks against</translation>
    </message>
    <message>
        <source>Sửa</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Sửa tên, giá trị, trường phụ · Ctrl+E</source>
        <translation>Edit the name, value and extra fields · Ctrl+E</translation>
    </message>
    <message>
        <source>Thêm</source>
        <translation>More</translation>
    </message>
</context>
<context>
    <name>SecretDetailView</name>
    <message>
        <source>Key bị xoá khỏi máy này và đám mây. Nhớ thu hồi key ở trang nhà cung cấp nếu không dùng nữa.</source>
        <translation>The key is deleted from this computer and the cloud. Remember to revoke it on the provider&apos;s page if you no longer use it.</translation>
    </message>
    <message>
        <source>Key không còn tồn tại</source>
        <translation>The key no longer exists</translation>
    </message>
    <message>
        <source>Xoá %@?</source>
        <translation>Delete %@?</translation>
    </message>
    <message>
        <source>Xoá khỏi mọi thiết bị</source>
        <translation>Delete from every device</translation>
    </message>
</context>
<context>
    <name>SecretEditorView</name>
    <message>
        <source>Cả nhóm sẽ thấy key này</source>
        <translation>The whole team will see this key</translation>
    </message>
    <message>
        <source>Key này đã có trong kho: %@</source>
        <translation>This key is already in the vault: %@</translation>
    </message>
    <message>
        <source>Lưu vào</source>
        <translation>Save to</translation>
    </message>
    <message>
        <source>Xoá clipboard sau khi lưu (tránh lỡ dán vào chat)</source>
        <translation>Clear the clipboard after saving (so it is not pasted into a chat by mistake)</translation>
    </message>
</context>
<context>
    <name>SecretExposuresSection</name>
    <message>
        <source>Nơi phát hiện</source>
        <translation>Where it was found</translation>
    </message>
</context>
<context>
    <name>SecretFieldsSection</name>
    <message>
        <source>Các trường</source>
        <translation>Fields</translation>
    </message>
</context>
<context>
    <name>SecretHeaderCard</name>
    <message>
        <source>Bỏ yêu thích</source>
        <translation>Remove from favourites</translation>
    </message>
    <message>
        <source>Chép giá trị · Ctrl+Shift+C</source>
        <translation>Copy the value · Ctrl+Shift+C</translation>
    </message>
    <message>
        <source>Hiện key</source>
        <translation>Show key</translation>
    </message>
    <message>
        <source>Sao chép</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Sao chép tên biến %@</source>
        <translation>Copy the variable name %@</translation>
    </message>
    <message>
        <source>Yêu thích</source>
        <translation>Add to favourites</translation>
    </message>
    <message>
        <source>Đã chép</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>Ẩn key</source>
        <translation>Hide key</translation>
    </message>
</context>
<context>
    <name>SecretIdentityCard</name>
    <message>
        <source>Dịch vụ</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>Tên biến môi trường</source>
        <translation>Environment variable name</translation>
    </message>
    <message>
        <source>Tên hiển thị</source>
        <translation>Display name</translation>
    </message>
</context>
<context>
    <name>SecretInfoSection</name>
    <message>
        <source>Thông tin</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>SecretNoteSection</name>
    <message>
        <source>Ghi chú</source>
        <translation>Note</translation>
    </message>
</context>
<context>
    <name>SecretPreviousValuesSection</name>
    <message>
        <source>Giá trị cũ</source>
        <translation>Earlier values</translation>
    </message>
    <message>
        <source>Khôi phục</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Chép giá trị cũ</source>
        <translation>Copy the earlier value</translation>
    </message>
</context>
<context>
    <name>SecretRow</name>
    <message>
        <source>Bỏ yêu thích</source>
        <translation>Remove from favourites</translation>
    </message>
    <message>
        <source>Chép lệnh cy run (an toàn cho agent)</source>
        <translation>Copy cy run command (safe for agents)</translation>
    </message>
    <message>
        <source>Sao chép</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Sao chép %@</source>
        <translation>Copy %@</translation>
    </message>
    <message>
        <source>Yêu thích</source>
        <translation>Favourites</translation>
    </message>
</context>
<context>
    <name>SecretStatusBanner</name>
    <message>
        <source>Không phải key thật</source>
        <translation>Not a real key</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>Rotate ngay</source>
        <translation>Rotate now</translation>
    </message>
</context>
<context>
    <name>SecretValueBox</name>
    <message>
        <source>Dán</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>GIÁ TRỊ</source>
        <translation>VALUE</translation>
    </message>
    <message>
        <source>Giá trị</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Hiện</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Hiện giá trị</source>
        <translation>Show value</translation>
    </message>
    <message>
        <source>Tạo mật khẩu</source>
        <translation>Generate password</translation>
    </message>
    <message>
        <source>Ẩn</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Ẩn giá trị</source>
        <translation>Hide value</translation>
    </message>
</context>
<context>
    <name>SecurityTipCard</name>
    <message>
        <source>Mẹo khác</source>
        <translation>Another tip</translation>
    </message>
    <message>
        <source>Ẩn</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Ẩn mẹo</source>
        <translation>Hide the tip</translation>
    </message>
</context>
<context>
    <name>SettingsAccountRow</name>
    <message>
        <source>Nhập mã…</source>
        <translation>Enter code…</translation>
    </message>
    <message>
        <source>Tạo mã khôi phục…</source>
        <translation>Make a recovery code…</translation>
    </message>
</context>
<context>
    <name>SettingsAppearanceSection</name>
    <message>
        <source>Giao diện</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Màu</source>
        <translation>Colours</translation>
    </message>
    <message>
        <source>Ngôn ngữ</source>
        <translation>Language</translation>
    </message>
</context>
<context>
    <name>SettingsGuideFooter</name>
    <message>
        <source>Rovudova 1.0 · Mọi dữ liệu nằm trên thiết bị của bạn.</source>
        <translation>Rovudova 1.0 · All your data stays on your device.</translation>
    </message>
    <message>
        <source>Xem hướng dẫn nhanh</source>
        <translation>View the quick guide</translation>
    </message>
</context>
<context>
    <name>SettingsSecuritySection</name>
    <message>
        <source>Bảo mật</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>Tự khoá sau khi rời app</source>
        <translation>Lock after leaving the app</translation>
    </message>
    <message>
        <source>Xoá clipboard sau</source>
        <translation>Clear the clipboard after</translation>
    </message>
    <message>
        <source>Xoá clipboard sau khi lưu</source>
        <translation>Clear the clipboard after saving</translation>
    </message>
</context>
<context>
    <name>SettingsSuggestionsSection</name>
    <message>
        <source>Bật</source>
        <translation>Turn on</translation>
    </message>
    <message>
        <source>Canh lịch sử AI agent</source>
        <translation>Watch AI agent histories</translation>
    </message>
    <message>
        <source>Canh tệp key trong Downloads</source>
        <translation>Watch Downloads for key files</translation>
    </message>
    <message>
        <source>Gợi ý &amp; phím tắt</source>
        <translation>Suggestions &amp; shortcuts</translation>
    </message>
    <message>
        <source>Gợi ý lưu khi copy key</source>
        <translation>Suggest saving a copied key</translation>
    </message>
    <message>
        <source>Thông báo đang bị tắt</source>
        <translation>Notifications are off</translation>
    </message>
    <message>
        <source>accessKeys.csv của AWS, service account Google, AuthKey .p8, .pem, .env</source>
        <translation>AWS accessKeys.csv, Google service accounts, AuthKey .p8, .pem, .env</translation>
    </message>
    <message>
        <source>Âm thanh khi gợi ý</source>
        <translation>Sound with suggestions</translation>
    </message>
</context>
<context>
    <name>SettingsSyncSection</name>
    <message>
        <source>Mã hoá trên máy trước khi lên đám mây. Không máy chủ, không analytics.</source>
        <translation>Encrypted on this computer before it reaches the cloud. No server of ours, no analytics.</translation>
    </message>
    <message>
        <source>Đám mây</source>
        <translation>Cloud</translation>
    </message>
    <message>
        <source>Đẩy lại mọi key của bạn lên đám mây nếu máy kia thiếu key.</source>
        <translation>Send all your keys to the cloud again if another computer is missing some.</translation>
    </message>
    <message>
        <source>Đồng bộ</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>Đồng bộ lại</source>
        <translation>Sync again</translation>
    </message>
    <message>
        <source>Đồng bộ lại toàn bộ</source>
        <translation>Sync everything again</translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>Cài đặt</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>SourceChip</name>
    <message>
        <source>Bỏ qua %@</source>
        <translation>Skip %@</translation>
    </message>
</context>
<context>
    <name>SourceFindingsSheet</name>
    <message>
        <source>Key trong kho bị lộ ở đây</source>
        <translation>Stored keys exposed here</translation>
    </message>
    <message>
        <source>Key lạ chưa lưu (đã lộ)</source>
        <translation>Unknown keys not saved (exposed)</translation>
    </message>
    <message>
        <source>Key lạ đã nằm trong lịch sử chat — lưu lại rồi rotate ở trang nhà cung cấp.</source>
        <translation>Unknown keys are already in a chat history — save them, then rotate them on the provider&apos;s site.</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>Lưu</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Bỏ qua</source>
        <translation>Skip</translation>
    </message>
</context>
<context>
    <name>StorageDiagram</name>
    <message>
        <source>Máy của bạn</source>
        <translation>Your computer</translation>
    </message>
    <message>
        <source>Mã hoá &amp; lưu tại đây</source>
        <translation>Encrypted &amp; stored here</translation>
    </message>
    <message>
        <source>Mã hoá đầu-cuối</source>
        <translation>End-to-end encrypted</translation>
    </message>
    <message>
        <source>Đám mây của bạn</source>
        <translation>Your cloud</translation>
    </message>
    <message>
        <source>Đám mây riêng tư</source>
        <translation>Private cloud</translation>
    </message>
</context>
<context>
    <name>TeamInviteSection</name>
    <message>
        <source>Mời người</source>
        <translation>Invite people</translation>
    </message>
    <message>
        <source>Mời…</source>
        <translation>Invite…</translation>
    </message>
    <message>
        <source>Mở bảng chia sẻ: mời bằng email hoặc số điện thoại, chép link, chọn quyền xem / sửa</source>
        <translation>Open the sharing dialog: invite by e-mail or phone number, copy the link, choose view / edit rights</translation>
    </message>
    <message>
        <source>Email hoặc link · người nhận bấm là vào nhóm</source>
        <translation>E-mail or link · one click and they are in the team</translation>
    </message>
    <message>
        <source>Người được mời chưa chấp nhận sau thời gian này thì tự gỡ, link hết tác dụng</source>
        <translation>People who have not accepted within this time are removed and the link stops working</translation>
    </message>
    <message>
        <source>Hết hạn sau</source>
        <translation>Expires after</translation>
    </message>
    <message>
        <source>Email hoặc số điện thoại của tài khoản</source>
        <translation>E-mail or phone number of the account</translation>
    </message>
    <message>
        <source>Mời</source>
        <translation>Invite</translation>
    </message>
    <message>
        <source>Gửi qua Mail</source>
        <translation>Send by Mail</translation>
    </message>
    <message>
        <source>Tin nhắn</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Chép link</source>
        <translation>Copy link</translation>
    </message>
</context>
<context>
    <name>TeamSheet</name>
    <message>
        <source>Họ ngừng nhận key mới ngay. Key cũ họ đã thấy vẫn dùng được tới khi bạn rotate.</source>
        <translation>They stop receiving new keys at once. Old keys they have seen keep working until you rotate them.</translation>
    </message>
    <message>
        <source>Xoá khỏi nhóm</source>
        <translation>Remove from team</translation>
    </message>
</context>
<context>
    <name>TeamSheetContent</name>
    <message>
        <source>Nhóm không còn trên máy này</source>
        <translation>This team is no longer on this computer</translation>
    </message>
    <message>
        <source>Đóng</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Thêm</source>
        <translation>More</translation>
    </message>
    <message>
        <source>Tên nhóm</source>
        <translation>Team name</translation>
    </message>
    <message>
        <source>Lưu</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Thành viên nhóm</source>
        <translation>Team members</translation>
    </message>
    <message>
        <source>Đang tải từ đám mây…</source>
        <translation>Loading from the cloud…</translation>
    </message>
    <message>
        <source>Key của nhóm</source>
        <translation>Team keys</translation>
    </message>
</context>
<context>
    <name>TeamsContent</name>
    <message>
        <source>Nhóm</source>
        <translation>Teams</translation>
    </message>
    <message>
        <source>KHO NHÓM</source>
        <translation>TEAM VAULTS</translation>
    </message>
    <message>
        <source>Chia sẻ key cho team, vẫn quản lý được.</source>
        <translation>Share keys with your team, stay in control.</translation>
    </message>
    <message>
        <source>Rotate một lần, cả nhóm có key mới. Xoá người là họ ngừng nhận.</source>
        <translation>Rotate once and the whole team has the new key. Remove someone and they stop receiving.</translation>
    </message>
    <message>
        <source>Tạo nhóm</source>
        <translation>Create team</translation>
    </message>
    <message>
        <source>Nhóm của bạn</source>
        <translation>Your teams</translation>
    </message>
    <message>
        <source>Có lời mời?</source>
        <translation>Got an invitation?</translation>
    </message>
    <message>
        <source>Copy link lời mời (Mail, tin nhắn…) rồi mở Rovudova, hoặc dán link vào đây.</source>
        <translation>Copy the invitation link (Mail, messages…) and open Rovudova, or paste the link here.</translation>
    </message>
    <message>
        <source>Link lời mời</source>
        <translation>Invitation link</translation>
    </message>
    <message>
        <source>Tham gia</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>An toàn thế nào</source>
        <translation>How it stays safe</translation>
    </message>
    <message>
        <source>Nằm trong đám mây của chủ nhóm, mã hoá đầu-cuối. Không có máy chủ Rovudova.</source>
        <translation>Lives in the owner&apos;s cloud, end-to-end encrypted. No Rovudova server.</translation>
    </message>
    <message>
        <source>Chỉ tài khoản được mời mới mở được link.</source>
        <translation>Only the invited account can open the link.</translation>
    </message>
    <message>
        <source>Xoá người xong, Bé Chốt nhắc rotate những key họ đã thấy.</source>
        <translation>After you remove someone, Bé Chốt reminds you to rotate the keys they saw.</translation>
    </message>
</context>
<context>
    <name>UnsavedKeyList</name>
    <message>
        <source>Bỏ qua tất cả</source>
        <translation>Skip all</translation>
    </message>
    <message>
        <source>Lưu</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Bỏ qua</source>
        <translation>Skip</translation>
    </message>
</context>
<context>
    <name>VaultDetailPage</name>
    <message>
        <source>Quay lại</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>VaultFilterButton</name>
    <message>
        <source>Kho</source>
        <translation>Vault</translation>
    </message>
    <message>
        <source>Loại</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Lọc</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Lọc theo loại và kho</source>
        <translation>Filter by kind and vault</translation>
    </message>
    <message>
        <source>Xoá lọc</source>
        <translation>Clear filters</translation>
    </message>
    <message>
        <source>Đang lọc · bấm để đổi</source>
        <translation>Filtering · click to change</translation>
    </message>
</context>
<context>
    <name>VaultListHeader</name>
    <message>
        <source>Bỏ qua</source>
        <translation>Dismiss</translation>
    </message>
    <message>
        <source>Copy rồi lưu ngay, đừng dán vào chat.</source>
        <translation>Copy it and save it now, don&apos;t paste it into a chat.</translation>
    </message>
    <message>
        <source>Không có key nào khớp.</source>
        <translation>No key matches.</translation>
    </message>
    <message>
        <source>Lưu</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Lưu key đầu tiên</source>
        <translation>Save your first key</translation>
    </message>
    <message>
        <source>Mẹo: ở bất kỳ app nào, nhấn %@ để lưu nội dung clipboard.</source>
        <translation>Tip: in any app, press %@ to save what&apos;s on the clipboard.</translation>
    </message>
    <message>
        <source>Thêm key</source>
        <translation>Add key</translation>
    </message>
    <message>
        <source>Thêm key · Ctrl+N</source>
        <translation>Add key · Ctrl+N</translation>
    </message>
    <message>
        <source>Tìm theo tên, biến, dịch vụ…</source>
        <translation>Search by name, variable, service…</translation>
    </message>
    <message>
        <source>VỪA TẠO TOKEN?</source>
        <translation>JUST CREATED A TOKEN?</translation>
    </message>
    <message>
        <source>Xoá tìm kiếm</source>
        <translation>Clear search</translation>
    </message>
</context>
</TS>
