/*
 * Holds the release notes as a list compiled into the program. The first call of builtIn() fills
 * it and later calls return the same list, so a caller may keep the reference while the program
 * runs.
 */
#include "Settings/VersionHistoryEntry.h"

const QList<VersionHistoryEntry> &VersionHistoryEntry::builtIn()
{
    // Nothing here sorts the entries: a new release has to be put at the top to keep the newest
    // first. The fields are filled by position, as version, date, title and items, and since the
    // first three are all strings, two of them swapped would still compile. Initialising a local
    // static is thread-safe, and the list is const afterwards.
    static const QList<VersionHistoryEntry> entries{
        {QStringLiteral("v4.3.0"),
         QStringLiteral("2026-08-07"),
         QStringLiteral("飞书日志记录 + 查询回复完整化 + 侧栏切换优化"),
         {
             QStringLiteral("侧栏新增「飞书日志」入口，可查看与机器人往来的最近 200 条消息。"),
             QStringLiteral("设置中可以隐藏侧栏的飞书日志入口。"),
             QStringLiteral("查询结果较长时分成多条消息发送，不再被截断。"),
             QStringLiteral("在日志页点选「全部标签」或「全部笔记」时会自动离开日志页。"),
         }},
        {QStringLiteral("v4.2.0"),
         QStringLiteral("2026-08-05"),
         QStringLiteral("飞书移动入口 + 数据安全加固 + 记录体验升级"),
         {
             QStringLiteral("通过飞书机器人随手记录：文字、图片和语音消息都会写成当天的笔记。"),
             QStringLiteral("支持聊天指令，在飞书里直接查询和管理记录。"),
             QStringLiteral("新增发送者白名单，只接收你本人的消息。"),
             QStringLiteral("重新设计的图片预览，缩放和拖动更顺手。"),
             QStringLiteral("修复语音合成的鉴权问题。"),
             QStringLiteral("支持批量选择笔记，批量删除或导出为 HTML。"),
             QStringLiteral("启动速度更快。"),
             QStringLiteral("数据安全加固：危险操作前自动备份，写入更稳妥。"),
             QStringLiteral("内部结构整理，为后续功能打好基础。"),
         }},
        {QStringLiteral("v4.1.0"),
         QStringLiteral("2026-08-04"),
         QStringLiteral("性能、渲染与设置全面打磨"),
         {
             QStringLiteral("启动更快，首屏更早可用。"),
             QStringLiteral("表格渲染更整齐，长表格也能正常显示。"),
             QStringLiteral("专注编辑器输入时不再抖动。"),
             QStringLiteral("拖动输入区分隔条更流畅。"),
             QStringLiteral("新增 Markdown 速查表。"),
             QStringLiteral("卡片按估算行数折叠，长笔记不再占满屏幕。"),
             QStringLiteral("自动备份保留最近 3 份。"),
             QStringLiteral("意外中断的录音可以自动找回。"),
             QStringLiteral("设置分为多个标签页，修改后自动保存。"),
             QStringLiteral("新增衬线字体。"),
             QStringLiteral("修复笔记头信息中的时间问题。"),
             QStringLiteral("内部质量里程碑：测试与检查全面覆盖。"),
         }},
    };
    return entries;
}
