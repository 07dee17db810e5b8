// Windows: the installer must carry a valid Authenticode signature under the
// system's trust policy, signed by the publisher this build expects. The file
// is checked through a handle that denies writers, and that handle stays
// open until the installer has been started, so the started file is the
// checked one.
#include <windows.h>
// After windows.h:
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <QDir>
#include <QProcess>
#include <string>

#include "platform/system_installer.h"

#ifndef VX_INSTALLER_PUBLISHER
#error "VX_INSTALLER_PUBLISHER names the signer the installer must carry"
#endif

namespace vx::app {
namespace {

constexpr Text kNotVerified{"The installer's signature could not be verified.",
                            "No se pudo verificar la firma del instalador."};
constexpr Text kNotStarted{"The installer could not be started.", "No se pudo iniciar el instalador."};

class HeldInstaller : public VerifiedInstaller {
public:
    HeldInstaller(QString path, HANDLE handle) : path_(std::move(path)), handle_(handle) {}
    ~HeldInstaller() override { ::CloseHandle(handle_); }
    HeldInstaller(const HeldInstaller&) = delete;
    HeldInstaller& operator=(const HeldInstaller&) = delete;

    QString path() const override { return path_; }

private:
    QString path_;
    HANDLE handle_;
};

// The leaf certificate of the first signer names the expected publisher.
bool signedByPublisher(HANDLE stateData) {
    CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(stateData);
    if (!provider) return false;
    CRYPT_PROVIDER_SGNR* signer = ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer || signer->csCertChain == 0) return false;
    CRYPT_PROVIDER_CERT* leaf = ::WTHelperGetProvCertFromChain(signer, 0);
    if (!leaf || !leaf->pCert) return false;
    wchar_t name[512] = {};
    const DWORD length = ::CertGetNameStringW(leaf->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name,
                                              DWORD(std::size(name)));
    if (length <= 1) return false;
    return QString::fromWCharArray(name) == QStringLiteral(VX_INSTALLER_PUBLISHER);
}

class WindowsVerifier : public InstallerVerifier {
public:
    Verification verify(const QString& path) override {
        const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
        // Readers only: nobody may write, rename or delete it while held.
        HANDLE handle = ::CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return {nullptr, LocalizedText::of(kNotVerified)};

        WINTRUST_FILE_INFO file{};
        file.cbStruct = sizeof(file);
        file.pcwszFilePath = native.c_str();
        file.hFile = handle;
        WINTRUST_DATA data{};
        data.cbStruct = sizeof(data);
        data.dwUIChoice = WTD_UI_NONE;
        data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
        data.dwUnionChoice = WTD_CHOICE_FILE;
        data.pFile = &file;
        data.dwStateAction = WTD_STATEACTION_VERIFY;
        GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        const LONG status = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
        const bool trusted = status == ERROR_SUCCESS && signedByPublisher(data.hWVTStateData);
        data.dwStateAction = WTD_STATEACTION_CLOSE;
        ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

        if (!trusted) {
            ::CloseHandle(handle);
            return {nullptr, LocalizedText::of(kNotVerified)};
        }
        return {std::make_unique<HeldInstaller>(path, handle), {}};
    }
};

class WindowsLauncher : public InstallerLauncher {
public:
    std::optional<LocalizedText> start(const VerifiedInstaller& installer,
                                       const QStringList& arguments) override {
        // No shell: the path and the arguments reach the installer as they are.
        if (!QProcess::startDetached(installer.path(), arguments)) return LocalizedText::of(kNotStarted);
        return std::nullopt;
    }
};

}  // namespace

InstallerVerifier& systemInstallerVerifier() {
    static WindowsVerifier verifier;
    return verifier;
}

InstallerLauncher& systemInstallerLauncher() {
    static WindowsLauncher launcher;
    return launcher;
}

}  // namespace vx::app
