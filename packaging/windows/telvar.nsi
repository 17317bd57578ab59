; The telvar installer: telvar.exe for the current user or for all users, a Start-menu entry, the
; *.ast project files opened by telvar with its icon, and an uninstaller that Windows lists and
; that takes all of it away again.
;
; Built by scripts/package-windows.sh, which passes
;   VERSION  the project's version (CMake's PROJECT_VERSION, three numbers)
;   STAGE    the folder holding telvar.exe, LICENSE.txt and THIRD-PARTY-NOTICES.txt
;   ICON     telvar's icon (app/telvar.ico)
;   OUTFILE  the installer to write
;
; Command line: /S installs silently, for the current user unless /AllUsers is given (which takes
; an administrator); /CurrentUser and /AllUsers also preselect the choice the installer offers.
; The uninstaller takes /S; it removes the installation it belongs to, whichever the mode.

; A 64-bit installer for the 64-bit program: it writes where 64-bit Windows reads (the registry
; and Program Files of 64-bit programs, not their 32-bit copies).
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!ifndef VERSION
  !error "VERSION is not defined: build with scripts/package-windows.sh"
!endif
!ifndef STAGE
  !error "STAGE is not defined: build with scripts/package-windows.sh"
!endif
!ifndef ICON
  !error "ICON is not defined: build with scripts/package-windows.sh"
!endif
!ifndef OUTFILE
  !error "OUTFILE is not defined: build with scripts/package-windows.sh"
!endif

!define PUBLISHER "the telvar authors"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\telvar"
!define PROGID "telvar.project"
!define SHCNE_ASSOCCHANGED 0x08000000

Name "telvar"
OutFile "${OUTFILE}"
BrandingText "telvar ${VERSION}"

; The installer's own file properties.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "telvar"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "telvar ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 the telvar authors. GPL-2.0-or-later."

; For the current user by default (no administrator needed, nobody else's Start menu touched);
; for all users when chosen. A later install goes where the earlier one went, in its mode.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_INSTDIR "telvar"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_FUNCTION EarlierInstallLocation
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define MUI_ICON "${ICON}"
!define MUI_ABORTWARNING

; The licence gives rights and asks nothing of someone who only runs the program: the page informs
; and goes on with "Next".
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "telvar is free software under the GNU General Public License, version 2 or later. You need not accept it to install or use telvar."
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Called by MultiUser.nsh once the mode is set (SHCTX is then HKCU or HKLM).
Function EarlierInstallLocation
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Section "telvar"
  SetOutPath "$INSTDIR"
  File "${STAGE}/telvar.exe"
  File "${STAGE}/LICENSE.txt"
  File "${STAGE}/THIRD-PARTY-NOTICES.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; $SMPROGRAMS is the user's or everyone's Start menu, following the mode.
  CreateShortcut "$SMPROGRAMS\telvar.lnk" "$INSTDIR\telvar.exe"

  ; *.ast files are telvar projects: its icon, and "open" starts telvar with the file. Under
  ; Software\Classes of HKCU or HKLM, following the mode.
  WriteRegStr SHCTX "Software\Classes\.ast" "" "${PROGID}"
  WriteRegStr SHCTX "Software\Classes\.ast\OpenWithProgids" "${PROGID}" ""
  WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "telvar project"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\telvar.exe,0"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\telvar.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  ; The entry in Windows' list of installed programs.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "telvar"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\telvar.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
  ; The uninstaller takes away the installation it belongs to ($INSTDIR is its folder): the mode
  ; whose registration names that folder, when one does.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    Call un.MultiUser.InstallMode.CurrentUser
  ${ElseIf} $1 == $INSTDIR
    Call un.MultiUser.InstallMode.AllUsers
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Delete "$INSTDIR\telvar.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files someone else put there stay, and so does their folder.
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\telvar.lnk"

  ; *.ast goes back to no program only where it still names telvar's type.
  ReadRegStr $0 SHCTX "Software\Classes\.ast" ""
  ${If} $0 == "${PROGID}"
    DeleteRegValue SHCTX "Software\Classes\.ast" ""
  ${EndIf}
  DeleteRegValue SHCTX "Software\Classes\.ast\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.ast\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.ast"
  DeleteRegKey SHCTX "Software\Classes\${PROGID}"
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  ; Last, so that the entry stays listed while anything of telvar is left.
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
