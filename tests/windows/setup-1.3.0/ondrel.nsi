; The Windows setup program, ondrel-<version>-setup.exe, written by
; scripts/windows with makensis. It installs for all users: the program, its
; pictures and documents under Program Files\Ondrel (or the folder chosen),
; ondrel.scr in the system folder, where Screen Saver Settings always lists
; it, a Start menu shortcut and an entry in Installed apps.
;
; makensis is given (-D): VERSION (1.3.0), FILES (the zip's folder, unpacked),
; LIST (files.nsh: the macros that install and remove that folder's files,
; written from it so the two lists cannot part), ICON and OUTFILE.

Unicode true
; The 64-bit stub: a 32-bit installer would be sent to SysWOW64 and the
; 32-bit registry, where the 64-bit screensaver is not looked for.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include "${LIST}"

!define PRODUCT "Ondrel"
!define PUBLISHER "The Ondrel developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ondrel"
; Read by the screensaver in the system folder to find the pictures.
!define PRODUCT_KEY "Software\Ondrel"
!define DESKTOP_KEY "Control Panel\Desktop"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; Installing again goes where the last one went, unless /D= says otherwise.
InstallDirRegKey HKLM "${PRODUCT_KEY}" "InstallDir"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Ondrel Setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 the Ondrel developers"
VIAddVersionKey /LANG=0 "OriginalFilename" "ondrel-${VERSION}-setup.exe"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_LICENSE "${FILES}\LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The last page's offer: what right-click > Install does to a .scr, choosing
; it and opening Screen Saver Settings on it.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open Screen Saver Settings with Ondrel chosen"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Function OpenScreenSaverSettings
    Exec '"$SYSDIR\rundll32.exe" desk.cpl,InstallScreenSaver $SYSDIR\ondrel.scr'
FunctionEnd

Function .onInit
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_ICONSTOP "Installing a screensaver for all users needs administrator rights." /SD IDOK
        SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
        Quit
    ${EndIf}
FunctionEnd

Function FailOnErrors
    ${If} ${Errors}
        SetErrorLevel 2
        Abort "Ondrel could not be installed completely into $INSTDIR."
    ${EndIf}
FunctionEnd

Section "Ondrel"
    SetShellVarContext all
    ; A folder that cannot be made fails before anything changes.
    ClearErrors
    CreateDirectory "$INSTDIR"
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
        SetErrors
    ${EndIf}
    Call FailOnErrors
    ; An earlier installation goes first, in place and quietly, so files a
    ; newer version no longer has go too and one entry stays; the user's
    ; choice of screensaver is kept (/upgrade).
    ReadRegStr $0 HKLM "${PRODUCT_KEY}" "InstallDir"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\uninstall.exe"
        ExecWait '"$0\uninstall.exe" /S /upgrade _?=$0' $1
        Delete "$0\uninstall.exe"
        RMDir "$0"
    ${EndIf}

    ; Anything not written (a file in use, a name taken by a folder) fails
    ; the set-up with a non-zero status, silent or not; the folder's files
    ; first, so such a failure leaves nothing outside the folder.
    ClearErrors
    SetOutPath "$INSTDIR"
    !insertmacro InstallFiles
    Call FailOnErrors
    File "/oname=$SYSDIR\ondrel.scr" "${FILES}\ondrel.scr"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\ondrel.exe" "" "$INSTDIR\ondrel.exe" 0 \
        SW_SHOWNORMAL "" "A full-screen 3-D animation"

    WriteRegStr HKLM "${PRODUCT_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ondrel.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    Call FailOnErrors

    ; In KiB, the system folder's screensaver included.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    ${GetSize} "$SYSDIR" "/M=ondrel.scr /S=0K /G=0" $1 $2 $3
    IntOp $0 $0 + $1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/upgrade" $R1
    ${If} ${Errors}
        ; Windows would otherwise point at a file that is gone.
        ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
        ${GetFileName} $0 $1
        ${If} $1 == "ondrel.scr"
            DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
        ${EndIf}
    ${EndIf}

    Delete /REBOOTOK "$SYSDIR\ondrel.scr"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    !insertmacro RemoveFiles
    Delete "$INSTDIR\uninstall.exe"
    ; Only when empty: files the user put there stay.
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "${PRODUCT_KEY}"
    ; HKCU\Software\Ondrel, the user's own settings, stays (docs/windows.md).
SectionEnd
