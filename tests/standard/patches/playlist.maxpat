{
 "patcher": {
  "fileversion": 1,
  "rect": [0, 0, 600, 400],
  "boxes": [
   {
    "box": {
     "id": "obj-1",
     "maxclass": "playlist~",
     "numinlets": 1,
     "numoutlets": 5,
     "outlettype": ["signal", "signal", "signal", "", "dictionary"],
     "patching_rect": [20, 60, 150, 120],
     "data": {
      "clips": [
       {"absolutepath": "/Users/someone/Music/here.wav", "filename": "here.wav", "filekind": "audiofile", "loop": 0, "content_state": {}},
       {"absolutepath": "/Users/someone/Music/gone.wav", "filename": "gone.wav", "filekind": "audiofile", "loop": 0, "content_state": {}},
       {"absolutepath": "DIR/elsewhere/saved.wav", "filename": "saved.wav", "filekind": "audiofile", "loop": 1, "content_state": {}},
       {"absolutepath": "DIR/elsewhere/pipe.wav", "filename": "pipe.wav", "filekind": "audiofile", "loop": 0, "content_state": {}}
      ]
     }
    }
   },
   {
    "box": {
     "id": "obj-2",
     "maxclass": "newobj",
     "numinlets": 0,
     "numoutlets": 1,
     "outlettype": [""],
     "patching_rect": [20, 20, 60, 22],
     "text": "r clips"
    }
   },
   {
    "box": {
     "id": "obj-3",
     "maxclass": "newobj",
     "numinlets": 2,
     "numoutlets": 0,
     "patching_rect": [20, 220, 60, 22],
     "text": "dac~ 1 2"
    }
   },
   {
    "box": {
     "id": "obj-4",
     "maxclass": "newobj",
     "numinlets": 1,
     "numoutlets": 0,
     "patching_rect": [200, 220, 60, 22],
     "text": "print clip"
    }
   },
   {
    "box": {
     "id": "obj-5",
     "maxclass": "newobj",
     "numinlets": 1,
     "numoutlets": 0,
     "patching_rect": [120, 220, 60, 22],
     "text": "dac~ 3"
    }
   }
  ],
  "lines": [
   {"patchline": {"destination": ["obj-1", 0], "source": ["obj-2", 0]}},
   {"patchline": {"destination": ["obj-3", 0], "source": ["obj-1", 0]}},
   {"patchline": {"destination": ["obj-3", 1], "source": ["obj-1", 1]}},
   {"patchline": {"destination": ["obj-5", 0], "source": ["obj-1", 2]}},
   {"patchline": {"destination": ["obj-4", 0], "source": ["obj-1", 3]}},
   {"patchline": {"destination": ["obj-4", 0], "source": ["obj-1", 4]}}
  ]
 }
}
