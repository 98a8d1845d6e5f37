<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="vi">
<context>
    <name>Rovudova</name>
    <message>
        <source>Sáng</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Tối</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Theo máy</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Chủ nhóm</source>
        <translation>Owner</translation>
    </message>
    <message>
        <source>Quản lý</source>
        <translation>Manager</translation>
    </message>
    <message>
        <source>Thành viên</source>
        <translation>Member</translation>
    </message>
</context>
</TS>
