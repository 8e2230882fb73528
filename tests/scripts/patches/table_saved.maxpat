{
	"patcher": {
		"fileversion": 1,
		"boxes": [
			{
				"box": {
					"id": "in",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [20, 20, 60.0, 22.0],
					"text": "r saved-table-in"
				}
			},
			{
				"box": {
					"id": "table",
					"maxclass": "newobj",
					"numinlets": 2,
					"numoutlets": 2,
					"patching_rect": [20, 60, 60.0, 22.0],
					"text": "table",
					"saved_object_attributes": {
						"name": "",
						"range": 128,
						"size": 6
					},
					"table_data": [5, 0, 7, -2]
				}
			},
			{
				"box": {
					"id": "out",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [20, 100, 60.0, 22.0],
					"text": "s saved-table-out"
				}
			}
		],
		"lines": [
			{"patchline": {"source": ["in", 0], "destination": ["table", 0]}},
			{"patchline": {"source": ["table", 0], "destination": ["out", 0]}}
		]
	}
}
