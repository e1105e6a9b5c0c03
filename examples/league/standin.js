// The example league's stand-in game on Windows, started by mok.bat: it
// writes bbsinfo.lst as the shell script mok does on Linux, the same BBSes
// with the same recon dates counted back from today.
function ago(days) {
  var d = new Date();
  d.setDate(d.getDate() - days);
  return two(d.getMonth() + 1) + "/" + two(d.getDate()) + "/" + d.getFullYear();
}
function two(n) { return (n < 10 ? "0" : "") + n; }
function pad(text, width, right) {
  text = String(text);
  while (text.length < width) text = right ? " " + text : text + " ";
  return text;
}
var files = new ActiveXObject("Scripting.FileSystemObject");
var report = files.CreateTextFile(files.BuildPath(files.GetParentFolderName(WScript.ScriptFullName), "bbsinfo.lst"), true);
// Columns 1-3 number, 5-34 name, 40-51 last recon, 66-75 game version.
function bbs(number, name, recon, version) {
  report.Write(pad(number, 3, true) + " " + pad(name, 30) + pad("", 5) + pad(recon, 12) +
               pad("", 14) + pad(version, 10) + "\r\n");
}
report.Write("Num BBS Name                            Last Recon                 Version\r\n");
bbs(1, "The Crystal Cavern", ago(0), "1.21");
bbs(2, "Night Owl BBS", ago(20), "1.21");
bbs(3, "No Recons Recieved", "", "");
bbs(4, "Lighthouse Point", ago(2), "1.19");
bbs(5, "Copper Kettle", ago(5), "1.21");
bbs(6, "Harbor Lights BBS", ago(31), "1.21");
bbs(7, "Pointy Hat", ago(3), "1.20b");
bbs(8, "Lost Signal", ago(16), "1.21");
report.Close();
