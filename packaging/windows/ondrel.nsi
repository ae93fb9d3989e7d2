; The Windows setup program, ondrel-<version>-setup.exe, written by
; scripts/windows with makensis. It installs for all users: the program, its
; pictures and documents under Program Files\Ondrel (or the folder chosen),
; ondrel.scr in the system folder, where Screen Saver Settings always lists
; it, a Start menu shortcut and an entry in Installed apps.
;
; makensis is given (-D): VERSION (1.4.0), FILES (the zip's folder, unpacked),
; LIST (files.nsh: the macros that go through that folder's files, written
; from it so what is installed and what is removed cannot part), ICON and
; OUTFILE.
;
; An upgrade never leaves less than it found: every new file is first
; written beside the one it replaces (NAME.ondrel-new), then each old one is
; renamed aside (NAME.ondrel-old) and the new one into its place, with the
; uninstaller among them and the Installed-apps entry right after; any
; failure puts every old file back. Renaming works on a program that runs,
; so a running ondrel.exe or ondrel.scr is replaced as Windows' own
; installers replace it: the old copy, under its aside name, goes at the
; next restart if it cannot go at once, never the file under its real name.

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
; Choosing the screensaver is each person's own setting: the setup program
; runs as an administrator, possibly another account than the person's, so
; it says how rather than choosing it for whoever that is.
!define MUI_FINISHPAGE_TEXT "Ondrel has been installed on your computer.$\r$\n$\r$\nTo make it your screensaver, open Screen Saver Settings (search the Start menu for Screen saver) and choose Ondrel in the list.$\r$\n$\r$\nClick Finish to close Setup."
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "Ondrel will be removed from your computer. If it is your screensaver, Windows shows none once it is gone: choose another in Screen Saver Settings."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

!define NEW ".ondrel-new"
!define OLD ".ondrel-old"
Var OldDir
Var Failed

; ---- One file's steps, each for a full path. The swap's first failure
; names its file in $Failed, and the steps after it do nothing. (Not the
; error flag: LogicLib's test of it clears it.)

!macro Unstage PATH
    Delete "${PATH}${NEW}"
!macroend

; A folder in the way fails the swap: only files are moved aside.
!macro SwapIn PATH
    ${If} $Failed == ""
        ${If} ${FileExists} "${PATH}\*.*"
            StrCpy $Failed "${PATH}"
        ${ElseIf} ${FileExists} "${PATH}"
            Delete "${PATH}${OLD}"
            ClearErrors
            Rename "${PATH}" "${PATH}${OLD}"
            ${If} ${Errors}
                StrCpy $Failed "${PATH}"
            ${EndIf}
        ${EndIf}
    ${EndIf}
    ${If} $Failed == ""
        ClearErrors
        Rename "${PATH}${NEW}" "${PATH}"
        ${If} ${Errors}
            StrCpy $Failed "${PATH}"
        ${EndIf}
    ${EndIf}
!macroend

; The swap's exact inverse, for a file swapped in or not: the new file back
; to its staged name, the old one back to its own.
!macro SwapBack PATH
    ${IfNot} ${FileExists} "${PATH}${NEW}"
    ${AndIf} ${FileExists} "${PATH}"
    ${AndIfNot} ${FileExists} "${PATH}\*.*"
        Rename "${PATH}" "${PATH}${NEW}"
    ${EndIf}
    ${If} ${FileExists} "${PATH}${OLD}"
    ${AndIfNot} ${FileExists} "${PATH}"
        Rename "${PATH}${OLD}" "${PATH}"
    ${EndIf}
!macroend

; A file that is no longer wanted: at once, or, in use, renamed aside and
; deleted at the next restart under that name, so a file written later under
; the real name is never the one deleted.
!macro Retire PATH
    Delete "${PATH}"
    ${If} ${FileExists} "${PATH}"
        Delete "${PATH}${OLD}"
        Rename "${PATH}" "${PATH}${OLD}"
        Delete /REBOOTOK "${PATH}${OLD}"
    ${EndIf}
!macroend

!macro DropOld PATH
    Delete /REBOOTOK "${PATH}${OLD}"
!macroend

; files.nsh names each file relative to the program's folder; these give it
; the folder.
!macro StageInstalled NAME SOURCE
    File "/oname=$INSTDIR\${NAME}${NEW}" "${SOURCE}"
!macroend
!macro UnstageInstalled NAME SOURCE
    !insertmacro Unstage "$INSTDIR\${NAME}"
!macroend
!macro SwapInInstalled NAME SOURCE
    !insertmacro SwapIn "$INSTDIR\${NAME}"
!macroend
!macro SwapBackInstalled NAME SOURCE
    !insertmacro SwapBack "$INSTDIR\${NAME}"
!macroend
!macro DropOldInstalled NAME SOURCE
    !insertmacro DropOld "$INSTDIR\${NAME}"
!macroend
!macro RetireFromOldDir NAME SOURCE
    !insertmacro Retire "$OldDir\${NAME}"
!macroend
!macro MakeFolder NAME
    CreateDirectory "$INSTDIR\${NAME}"
!macroend
!macro RemoveEmptyFolder NAME
    RMDir "$INSTDIR\${NAME}"
!macroend
!macro RemoveEmptyOldFolder NAME
    RMDir "$OldDir\${NAME}"
!macroend
!macro UnDropOldInstalled NAME SOURCE
    !insertmacro DropOld "$INSTDIR\${NAME}"
!macroend
!macro UnRetireInstalled NAME SOURCE
    !insertmacro Retire "$INSTDIR\${NAME}"
!macroend

Function .onInit
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_ICONSTOP "Installing a screensaver for all users needs administrator rights." /SD IDOK
        SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
        Quit
    ${EndIf}
FunctionEnd

Function Unstage
    !insertmacro ForEachFile UnstageInstalled
    !insertmacro Unstage "$INSTDIR\uninstall.exe"
    !insertmacro Unstage "$SYSDIR\ondrel.scr"
    !insertmacro ForEachFolder RemoveEmptyFolder
    RMDir "$INSTDIR"
FunctionEnd

; Abort in the box of a file that cannot be written ends the set-up here.
Function .onInstFailed
    Call Unstage
FunctionEnd

Function SwapIn
    !insertmacro ForEachFile SwapInInstalled
    !insertmacro SwapIn "$INSTDIR\uninstall.exe"
    !insertmacro SwapIn "$SYSDIR\ondrel.scr"
FunctionEnd

Function SwapBack
    !insertmacro ForEachFile SwapBackInstalled
    !insertmacro SwapBack "$INSTDIR\uninstall.exe"
    !insertmacro SwapBack "$SYSDIR\ondrel.scr"
FunctionEnd

; Nothing of an earlier installation has changed when this is called.
Function Fail
    Call Unstage
    SetErrorLevel 2
    Abort "Ondrel could not be installed completely into $INSTDIR; what was installed before is as it was."
FunctionEnd

Section "Ondrel"
    SetShellVarContext all
    ; The installation this one replaces, if its uninstaller is still there.
    ReadRegStr $OldDir HKLM "${PRODUCT_KEY}" "InstallDir"
    ${IfNot} ${FileExists} "$OldDir\uninstall.exe"
        StrCpy $OldDir ""
    ${EndIf}

    ; Every new file written under its staged name, the folder's first.
    ClearErrors
    CreateDirectory "$INSTDIR"
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
        Call Fail
    ${EndIf}
    !insertmacro ForEachFolder MakeFolder
    SetOutPath "$INSTDIR"
    !insertmacro ForEachFile StageInstalled
    WriteUninstaller "$INSTDIR\uninstall.exe${NEW}"
    File "/oname=$SYSDIR\ondrel.scr${NEW}" "${FILES}\ondrel.scr"
    ${If} ${Errors}
        Call Fail
    ${EndIf}

    ; The swap; a file that will not move (another program holding it open,
    ; a folder in its place) puts everything back.
    ${Do}
        StrCpy $Failed ""
        Call SwapIn
        ${If} $Failed == ""
            ${Break}
        ${EndIf}
        Call SwapBack
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$Failed cannot be replaced: another program may hold it open. Close it, then choose Retry; Cancel leaves what was installed as it was." /SD IDCANCEL IDRETRY +2
        Call Fail
    ${Loop}

    ClearErrors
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
    ${If} ${Errors}
        Call SwapBack
        ${If} $OldDir == ""
            Delete "$SMPROGRAMS\${PRODUCT}.lnk"
            DeleteRegKey HKLM "${UNINSTALL_KEY}"
            DeleteRegKey HKLM "${PRODUCT_KEY}"
        ${EndIf}
        Call Fail
    ${EndIf}

    ; Only now what the earlier installation had and this one lacks: its
    ; folder's files when it was another folder (the same names: this
    ; release installs every file 1.3.0 did), and the old copies set aside.
    ${If} $OldDir != ""
    ${AndIf} $OldDir != $INSTDIR
        !insertmacro ForEachFile RetireFromOldDir
        !insertmacro Retire "$OldDir\uninstall.exe"
        !insertmacro ForEachFolder RemoveEmptyOldFolder
        RMDir "$OldDir"
    ${EndIf}
    !insertmacro ForEachFile DropOldInstalled
    !insertmacro DropOld "$INSTDIR\uninstall.exe"
    !insertmacro DropOld "$SYSDIR\ondrel.scr"
    ; What waits for a restart is only old copies: the new installation is
    ; whole now, so the finish page offers no restart.
    SetRebootFlag false

    ; In KiB, the system folder's screensaver included.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    ${GetSize} "$SYSDIR" "/M=ondrel.scr /S=0K /G=0" $1 $2 $3
    IntOp $0 $0 + $1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Every user's choice of screensaver is theirs: the uninstaller, which may
; run as another account than theirs, changes none. One that pointed at
; Ondrel points at a missing file, and Windows starts no screensaver for it.
Section "Uninstall"
    SetShellVarContext all
    !insertmacro Retire "$SYSDIR\ondrel.scr"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    !insertmacro ForEachFile UnRetireInstalled
    ; Old copies an upgrade left for the restart, if they can go now.
    !insertmacro ForEachFile UnDropOldInstalled
    !insertmacro DropOld "$INSTDIR\uninstall.exe"
    !insertmacro DropOld "$SYSDIR\ondrel.scr"
    !insertmacro ForEachFolder RemoveEmptyFolder
    Delete "$INSTDIR\uninstall.exe"
    ; Only when empty: files the user put there stay.
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "${PRODUCT_KEY}"
    ; HKCU\Software\Ondrel, the user's own settings, stays (docs/windows.md).
SectionEnd
