/*
 * Turns a captured exception into text for the user by rethrowing it and letting the matching
 * handler choose the words. Cloud errors first go through a switch from code to translated
 * sentence, and fall back to their own description when it has none. The second function bypasses
 * that switch and answers for cloud errors alone. Nothing is kept between calls, so each call
 * translates afresh.
 */
#include "Sync/CloudErrorMessage.h"

#include "Cloud/CloudTypes.h"
#include "Support/Localization.h"
#include "Support/LocalizedError.h"

#include <optional>

namespace {

// An empty result tells cloudErrorMessage() to use the error's own description:
// ServiceUnavailable, for one, is not listed and ends there.
std::optional<QString> mappedMessage(ck::ErrorCode code)
{
    using ck::ErrorCode;
    switch (code) {
    case ErrorCode::NetworkUnavailable:
    case ErrorCode::NetworkFailure:
        return Tr::tr("Không có mạng. Thử lại sau.");
    case ErrorCode::BadContainer:
    case ErrorCode::InvalidArguments:
    case ErrorCode::ServerRejectedRequest:
        return Tr::tr("Đám mây của Rovudova đang được thiết lập. Thử lại sau ít phút.");
    case ErrorCode::NotAuthenticated:
        return Tr::tr("Cần đăng nhập đám mây để dùng kho nhóm");
    case ErrorCode::PermissionFailure:
        return Tr::tr("Bạn không có quyền làm việc này trong nhóm");
    case ErrorCode::UnknownItem:
    case ErrorCode::ZoneNotFound:
        return Tr::tr("Nhóm không còn tồn tại hoặc bạn không còn trong nhóm");
    case ErrorCode::QuotaExceeded:
        return Tr::tr("Đám mây của chủ nhóm đã hết dung lượng");
    case ErrorCode::ParticipantMayNeedVerification:
        return Tr::tr("Lời mời này dành cho tài khoản khác. Mở link bằng email / số điện thoại được mời.");
    default:
        // A partial failure too, whatever the codes inside it: its own words.
        return std::nullopt;
    }
}

} // namespace

QString cloudErrorMessage(const std::exception_ptr &error)
{
    try {
        // Rethrowing a null pointer is undefined, so a null error skips to the general sentence at
        // the end, as does an exception of a type not named below.
        if (error)
            std::rethrow_exception(error);
    } catch (const ck::CloudError &cloud) {
        return mappedMessage(cloud.code()).value_or(cloud.localizedDescription());
    } catch (const LocalizedError &described) {
        return described.localizedDescription();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return Tr::tr("Đã xảy ra lỗi không rõ nguyên nhân");
}

std::optional<QString> cloudErrorDescription(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ck::CloudError &cloud) {
        return cloud.localizedDescription();
    } catch (...) {
    }
    return std::nullopt;
}
