#include "desktop/single_instance.h"

#include <QString>
#include <vector>

#include "system/win32.h"
// After windows.h, which it needs before it.
#include <sddl.h>

namespace sorvel::platform {
namespace {

// The user's security identifier ("S-1-5-21-..."), or empty with `failure` told why.
QString UserSid(QString& failure) {
  Handle token;
  HANDLE raw = nullptr;
  DWORD size = 0;
  std::vector<unsigned char> buffer;
  if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) {
    token.Reset(raw);
    ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    buffer.resize(size);
  }
  wchar_t* text = nullptr;
  if (!token.Valid() || size == 0 ||
      !::GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size) ||
      !::ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    failure = QStringLiteral("ユーザーの識別子: ") + QString::fromStdU16String(Win32ErrorText(::GetLastError()));
    return {};
  }
  const QString sid = QString::fromWCharArray(text);
  ::LocalFree(text);
  return sid;
}

QString SessionTag() {
  DWORD session = 0;
  ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
  return QString::number(session);
}

}  // namespace

InstanceFolder PrivateInstanceFolder() {
  // Pipes have one namespace for the whole machine: the name keeps users and their sessions apart,
  // and the mailbox's pipe lets only its user in.
  QString failure;
  const QString sid = UserSid(failure);
  if (sid.isEmpty()) return {QStringLiteral("\\\\.\\pipe\\Sorvel"), failure};
  return {QStringLiteral("\\\\.\\pipe\\Sorvel-%1-%2").arg(sid, SessionTag()), {}};
}

QString SingleInstanceLockName() { return QStringLiteral("ミューテックス"); }

struct SingleInstance::Lock {
  Handle mutex;
};

SingleInstance::~SingleInstance() = default;

SingleInstance::SingleInstance() {
  const QString sid = UserSid(failure_);
  if (sid.isEmpty()) return;
  // In the session's own namespace, named after the user: another user's program of the same
  // name holds a mutex of its own.
  const QString name = QStringLiteral("Local\\Sorvel-") + sid;
  lock_ = std::make_unique<Lock>();
  lock_->mutex.Reset(::CreateMutexW(nullptr, FALSE, reinterpret_cast<const wchar_t*>(name.utf16())));
  const DWORD error = ::GetLastError();
  if (lock_->mutex.Valid() && error != ERROR_ALREADY_EXISTS) return;
  if (lock_->mutex.Valid()) {
    lock_.reset();
    another_ = true;
    return;
  }
  lock_.reset();
  // Taken under this name by a program that does not let this user open it.
  failure_ = name + QStringLiteral(": ") + QString::fromStdU16String(Win32ErrorText(error));
}

}  // namespace sorvel::platform
