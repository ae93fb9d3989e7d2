; The macros the 1.3.0 release's ondrel.nsi (beside this file, as released)
; took from its files.nsh, made from today's list, so that the upgrade test
; installs first what that release's setup program installed.
!include "files.nsh" ; this build's list, beside it in build-windows/setup

!macro Install130Folder NAME
    CreateDirectory "$INSTDIR\${NAME}"
!macroend
!macro Install130File NAME SOURCE
    File "/oname=$INSTDIR\${NAME}" "${SOURCE}"
!macroend
!macro InstallFiles
    !insertmacro ForEachFolder Install130Folder
    SetOutPath "$INSTDIR"
    !insertmacro ForEachFile Install130File
!macroend

!macro Remove130File NAME SOURCE
    Delete "$INSTDIR\${NAME}"
!macroend
!macro Remove130Folder NAME
    RMDir "$INSTDIR\${NAME}"
!macroend
!macro RemoveFiles
    !insertmacro ForEachFile Remove130File
    !insertmacro ForEachFolder Remove130Folder
!macroend
