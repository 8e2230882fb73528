{
  "patcher": {
    "boxes": [
      {"box": {"id": "obj-1", "maxclass": "newobj", "text": "print fine", "numinlets": 1, "numoutlets": 0}},
      {"box": {"id": "obj-2", "maxclass": "newobj", "text": "nosuch~ 0.5", "numinlets": 2, "numoutlets": 1}},
      {"box": {"id": "obj-3", "maxclass": "newobj", "text": "nosuch~ 2", "numinlets": 2, "numoutlets": 1}},
      {"box": {"id": "obj-4", "maxclass": "newobj", "text": "p sub", "numinlets": 0, "numoutlets": 0,
               "patcher": {"boxes": [
                 {"box": {"id": "obj-1", "maxclass": "newobj", "text": "notathing", "numinlets": 1, "numoutlets": 0}}
               ]}}}
    ]
  }
}
