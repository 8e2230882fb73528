{"patcher":{"boxes":[
{"box":{"id":"a","maxclass":"newobj","text":"loadbang"}},
{"box":{"id":"b","maxclass":"newobj","text":"deferlow"}},
{"box":{"id":"c","maxclass":"message","text":"loadpatch 1 reload_loop"}},
{"box":{"id":"d","maxclass":"newobj","text":"s loop.hostcmd"}}],
"lines":[{"patchline":{"source":["a",0],"destination":["b",0]}},
{"patchline":{"source":["b",0],"destination":["c",0]}},
{"patchline":{"source":["c",0],"destination":["d",0]}}]}}
