@echo off
rem Stand-in for the league game of the example league, for Windows. Run as
rem "mok bbsinfo", as tovan runs it, it refreshes the league report
rem bbsinfo.lst through standin.js (Windows Script Host, part of every
rem Windows), with recon dates counted back from today so the example always
rem shows every verdict. A real league has a wrapper here that starts the DOS
rem game in an emulator with the same arguments.
if not "%~1"=="bbsinfo" (
  echo usage: mok bbsinfo 1>&2
  exit /b 1
)
cscript //nologo "%~dp0standin.js"
