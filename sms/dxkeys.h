// The company data of the gateway registration, kept in the settings file's
// [dx] section: one key per edit of the sending window, named like the edit.
#pragma once

namespace sms::dx {

inline constexpr char kSection[] = "dx";

inline constexpr const char* Edt_EntName = "Edt_EntName";        // 企业名称
inline constexpr const char* Edt_LinkName = "Edt_LinkName";      // 联系人
inline constexpr const char* Edt_LinkPhone = "Edt_LinkPhone";    // 电话
inline constexpr const char* Edt_LinkMobile = "Edt_LinkMobile";  // 手机
inline constexpr const char* Edt_Email = "Edt_Email";            // 电子邮件
inline constexpr const char* Edt_Address = "Edt_Address";        // 公司地址
inline constexpr const char* Edt_PostCode = "Edt_PostCode";      // 邮编

// The post code registered when the edit is left empty.
inline constexpr char kDefaultPostCode[] = "100000";

}  // namespace sms::dx
