@echo off
rem The gateway's weekly routine on Windows: brings NODELIST.NLX up to date
rem from the nodelists and nodediffs (NODELIST.Znn, NODEDIFF.Znn) that the
rem mailer or the file echo dropped into the nodelist folder.  mknlx takes
rem the newest edition, applies every nodediff that fits, checks each CRC,
rem keeps the new edition as NODELIST.nnn and replaces the index only when
rem all went well.  Task Scheduler runs it once a week (README.txt, Windows).
rem
rem   weekly.bat [FOLDER [METRICS]]
rem
rem FOLDER is the nodelist folder, C:\Gateway\nodelist unless given.
rem METRICS, when given, is the file that mknlx writes the run's figures to
rem after each run (mknlx --metrics), for windows_exporter's textfile
rem collector: "C:\Program Files\windows_exporter\textfile_inputs\mknlx.prom".
rem What mknlx says goes, with the date, to mknlx.log in that folder.  The exit
rem status is mknlx's: 0 index written, nothing to say; 2 index written,
rem and something needs the operator (lines left out, a chain of nodediffs
rem that stopped, a CRC that could not be read: see the log); 1 the index
rem not written (the old one is kept; a new edition written before the
rem failed write stays, named in the log).
setlocal
set "FOLDER=C:\Gateway\nodelist"
if not "%~1"=="" set "FOLDER=%~1"
if not exist "%FOLDER%\" (
  echo weekly.bat: there is no folder %FOLDER% 1>&2
  exit /b 1
)
cd /d "%FOLDER%"
echo %DATE% %TIME%>>mknlx.log
set "METRICS_OPTION="
if not "%~2"=="" set METRICS_OPTION=--metrics "%~2"
"%~dp0..\mknlx.exe" %METRICS_OPTION% >>mknlx.log 2>&1
set STATUS=%ERRORLEVEL%
rem The redirection first: "status 2>>mknlx.log" would redirect stream 2.
if "%STATUS%"=="2" >>mknlx.log echo mknlx: status 2, the index was written: see above
if not "%STATUS%"=="0" if not "%STATUS%"=="2" >>mknlx.log echo mknlx failed: status %STATUS%, no index written
exit /b %STATUS%
