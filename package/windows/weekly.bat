@echo off
rem The gateway's weekly routine on Windows: brings NODELIST.NLX up to date
rem from the nodelists and nodediffs (NODELIST.Znn, NODEDIFF.Znn) that the
rem mailer or the file echo dropped into the nodelist folder.  mknlx takes
rem the newest edition, applies every nodediff that fits, checks each CRC,
rem keeps the new edition as NODELIST.nnn and replaces the index only when
rem all went well.  Task Scheduler runs it once a week (README.txt, Windows).
rem
rem   weekly.bat [FOLDER]
rem
rem FOLDER is the nodelist folder, C:\Gateway\nodelist unless given.  What
rem mknlx says goes, with the date, to mknlx.log in that folder.  The exit
rem status is mknlx's: 0 index written, 2 written with lines left out,
rem 1 nothing written (the old index is kept).
setlocal
set "FOLDER=C:\Gateway\nodelist"
if not "%~1"=="" set "FOLDER=%~1"
if not exist "%FOLDER%\" (
  echo weekly.bat: there is no folder %FOLDER% 1>&2
  exit /b 1
)
cd /d "%FOLDER%"
echo %DATE% %TIME%>>mknlx.log
"%~dp0..\mknlx.exe" >>mknlx.log 2>&1
set STATUS=%ERRORLEVEL%
if not "%STATUS%"=="0" echo mknlx failed: status %STATUS%>>mknlx.log
exit /b %STATUS%
